#pragma once
// The environment the program runs in for a test: its temporary folder and home of the test's
// own, settings under that home, and the offscreen platform.
#include <QProcessEnvironment>
#include <QString>

inline QProcessEnvironment programEnvironment(const QString& tmp, const QString& home)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("TMPDIR", tmp);
    env.insert("HOME", home);
    env.insert("XDG_CONFIG_HOME", home + QStringLiteral("/config"));
    env.insert("QT_QPA_PLATFORM", "offscreen");
    return env;
}
