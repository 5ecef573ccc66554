// Qt and standard headers that the window libraries' files parse again and
// again: compiled once per build and reused by every library whose flags and
// macros match (GCC checks and otherwise reads the headers as usual).
#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#if __has_include(<QWidget>)
#include <QObject>
#include <QPainter>
#include <QString>
#include <QWidget>
#endif
