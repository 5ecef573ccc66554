/*
 * Works out where the per-user ini file lies and reads the two link ports from it, with the
 * built-in LinkSettings values for what it lacks.
 */
#include "ostrana/communication.h"

#include <QSettings>
#include <QString>

#include <cstdlib>

namespace ostrana {

namespace {

int Port(const QSettings& ini, const char* key, int fallback)
{
    bool ok = false;
    const int port = ini.value(QString::fromLatin1(key), fallback).toInt(&ok);
    // Text that is no number, 0 or 70000 gives the fallback.
    return ok && port > 0 && port <= 65535 ? port : fallback;
}

} // namespace

LinkSettings ReadLinkSettings(const std::string& iniPath)
{
    LinkSettings s;
    const QSettings ini(QString::fromStdString(iniPath), QSettings::IniFormat);
    s.commandPort = Port(ini, "Link/CommandPort", s.commandPort);
    s.curvePort = Port(ini, "Link/CurvePort", s.curvePort);
    return s;
}

std::string LinkSettingsPath()
{
    const char* config = std::getenv("XDG_CONFIG_HOME");
    std::string base;
    // An empty XDG_CONFIG_HOME counts as unset, so HOME/.config is used.
    if (config && *config) {
        base = config;
    } else {
        const char* home = std::getenv("HOME");
        base = std::string(home ? home : "") + "/.config";
    }
    return base + "/Ostrana/ostrana.ini";
}

} // namespace ostrana
