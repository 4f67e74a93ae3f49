#include "SaveFailure.h"

#include "LanguageManager.h"

#include "platform/FileReplacement.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>

#include <cerrno>

SaveFailure SaveFailure::ofFolder(const QString &folder)
{
    QString missing = QFileInfo(folder).absoluteFilePath();
    for (QString up = QFileInfo(missing).absolutePath(); up != missing && !QFileInfo(up).isDir();
         up = QFileInfo(missing).absolutePath())
        missing = up;
    const QFileInfo parent(QFileInfo(missing).absolutePath());
    SaveFailure failure;
    failure.file = missing;
    failure.reason = FolderNotCreated;
    if (parent.isDir() && !parent.isWritable())
        failure.reason = Permission;
    else if (QStorageInfo(parent.absoluteFilePath()).bytesAvailable() == 0)
        failure.reason = DiskFull;
    return failure;
}

SaveFailure::Reason SaveFailure::ofError(int error, platform::Obstacle kind)
{
    using platform::Obstacle;
    if (kind == Obstacle::Special)
        return NotRegular;
    switch (error) {
    case EACCES:
    case EPERM:
        return kind == Obstacle::Folder ? FolderPermission : kind == Obstacle::Link ? ForeignLink : Permission;
    case EROFS:
        return Permission;
    case ELOOP:
        return LinkLoop;
    case EISDIR:
        return IsFolder;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return DiskFull;
    case ENOMEM:
        return NoMemory;
    case EWOULDBLOCK:
        return FileBusy;
    case ESTALE:
        return FileChanged;
    case ENOENT:
    case ENOTDIR:
        // A folder that is there but takes no new file (as under /proc) is no missing folder.
        return kind == Obstacle::Folder ? FolderMissing : NotWritten;
    default:
        return NotWritten;
    }
}

SaveFailure SaveFailure::ofReplacement(int error, const platform::FileReplacement &replacement, const QString &copy)
{
    SaveFailure failure;
    failure.file = QFile::decodeName(replacement.obstacle().c_str());
    failure.reason = replacement.partlyWritten() ? PartlyWritten : ofError(error, replacement.obstacleKind());
    if (replacement.partlyWritten())
        failure.copy = copy;
    failure.unchanged = replacement.leftUnchanged();
    return failure;
}

const char *SaveFailure::key(Reason reason)
{
    switch (reason) {
    case Permission:
        return "save_reason_permission";
    case DiskFull:
        return "save_reason_disk_full";
    case FolderMissing:
        return "save_reason_folder_missing";
    case Damaged:
        return "save_reason_damaged";
    case FolderNotCreated:
        return "save_reason_folder_not_created";
    case NoMemory:
        return "save_reason_no_memory";
    case TargetUnchanged:
        return "save_reason_target_unchanged";
    case WriterSilent:
        return "save_reason_writer_silent";
    case WriterNotStarted:
        return "save_reason_writer_not_started";
    case PageNotLoaded:
        return "save_reason_page_not_loaded";
    case OutputTooLarge:
        return "save_reason_output_too_large";
    case DocumentTooLarge:
        return "save_reason_document_too_large";
    case FileChanged:
        return "save_reason_file_changed";
    case LinkLoop:
        return "save_reason_link_loop";
    case IsFolder:
        return "save_reason_is_folder";
    case FolderPermission:
        return "save_reason_folder_permission";
    case PartlyWritten:
        return "save_reason_partly_written";
    case FileBusy:
        return "save_reason_file_busy";
    case NotRegular:
        return "open_reason_not_regular"; // as Open tells it
    case ForeignLink:
        return "save_reason_foreign_link";
    case NotWritten:
        break;
    }
    return "save_reason_not_written";
}

QString SaveFailure::text() const
{
    QString text = translated(key(reason));
    if (reason == PartlyWritten)
        text = text.arg(QDir::toNativeSeparators(copy));
    else if (reason == PageNotLoaded)
        text = text.arg(page);
    return unchanged ? text + translated("save_note_file_unchanged") : text;
}
