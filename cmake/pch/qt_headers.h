// Qt and standard headers that the libraries' files parse again and again:
// compiled once per build for each kind of library (Qt Widgets, Qt Core
// only, no Qt) and reused by every library whose flags and macros match (GCC
// checks and otherwise reads the headers as usual).
#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#if __has_include(<QString>)
#include <QByteArray>
#include <QObject>
#include <QString>
#endif

#if __has_include(<QWidget>)
#include <QDialog>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QWidget>
#endif
