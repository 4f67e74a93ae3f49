#pragma once

#include <QString>

namespace platform {
class FileReplacement;
enum class Obstacle;
}

// Why a document could not be saved, and what could not be written, in the terms the operator
// is told.
class SaveFailure
{
public:
    enum Reason {
        NotWritten,
        Permission,
        DiskFull,
        FolderMissing,
        Damaged,
        FolderNotCreated,
        NoMemory,
        TargetUnchanged, // the PDF writer ended before it finished, or its report made no sense
        WriterSilent,  // the PDF writer reported nothing for its bound and was stopped
        WriterNotStarted, // `file` is the writer
        PageNotLoaded,    // `page` is the page
        OutputTooLarge,   // the written document would pass 2 GiB
        DocumentTooLarge, // it holds more than the PDF library can write in one piece
        FileChanged,      // the file serving as the session's copy changed on disk
        LinkLoop,         // `file` is the link
        IsFolder,         // `file` is the folder a name leads to
        FolderPermission, // `file` is the folder that takes no new file
        PartlyWritten,    // written over midway; `copy` holds the complete signed document
        FileBusy,         // another save held the file all the while this one waited
        NotRegular,       // `file` is a pipe, a device or a socket
        ForeignLink,      // `file` is a link another user made in a sticky folder others write into
    };

    Reason reason = NotWritten;
    // The file or folder that failed; empty when it was the document's target.
    QString file;
    int page = 0; // counted from 1
    QString copy;
    // The file itself was left as it was, which the text then says.
    bool unchanged = false;

    // The reason behind a system error number from a failed step on a thing of `kind`.
    static Reason ofError(int error, platform::Obstacle kind);
    // What a failed replacement tells: its reason, the thing it names and whether the file was
    // left unchanged or partly written, with `copy` holding the complete signed document.
    static SaveFailure ofReplacement(int error, const platform::FileReplacement &replacement, const QString &copy);
    // The outermost folder of `folder` that could not be made, and why.
    static SaveFailure ofFolder(const QString &folder);
    // The language-table key of the reason's text.
    static const char *key(Reason reason);
    // The reason's text in the current language.
    QString text() const;
};
