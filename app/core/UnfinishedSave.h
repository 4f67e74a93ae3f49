#pragma once

#include <QString>
#include <QStringList>

namespace platform {
class ScratchFile;
}

// The complete signed document of a save that writes a file over in place, kept under a name of
// its own in the program's data folder until that file is whole: whatever stops the program
// midway, the document is not lost, and the next start tells where it is.
class UnfinishedSave
{
public:
    UnfinishedSave() = default;
    UnfinishedSave(const UnfinishedSave &) = delete;
    UnfinishedSave &operator=(const UnfinishedSave &) = delete;
    // Not finished nor told: left for the next start to tell.
    ~UnfinishedSave() = default;

    // Keeps `document`, complete and flushed, as the signed document meant for `target`: 0 or the
    // error number.
    int keep(const platform::ScratchFile &document, const QString &target);
    // The kept copy's path; empty before keep().
    const QString &copy() const { return m_copy; }
    // The file is whole: the kept copy goes.
    void finish();
    // The operator has been told where the kept copy is: it stays, nothing is told of it again.
    void told();

    // What to tell of saves that a stopped program left partly written (over `target`, or over any
    // file when it is empty), in the current language; each is told once.
    static QStringList takeNotices(const QString &target = QString());

private:
    static QString folder();

    QString m_copy;
    QString m_record;
};
