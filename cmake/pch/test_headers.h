// Headers that nearly every test file parses: compiled once per build and
// reused by every test program whose flags and macros match (GCC checks and
// otherwise reads the headers as usual).
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#if defined(VELMORA_PCH_QT) && __has_include(<QWidget>)
#include <QApplication>
#include <QCoreApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QString>
#include <QWidget>
#endif
