#include "UnfinishedSave.h"

#include "LanguageManager.h"
#include "PrivateFolder.h"

#include "platform/FileReplacement.h"
#include "platform/ScratchFile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QUuid>
#include <QtDebug>

#include <cerrno>

// Each kept copy NAME.pdf has its record NAME.target, which holds the path of the file it was
// meant for while nobody has been told of it.
namespace {

constexpr char Record[] = ".target";

QString recordedTarget(const QString &record)
{
    QFile file(record);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

} // namespace

QString UnfinishedSave::folder()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/unfinished");
}

int UnfinishedSave::keep(const platform::ScratchFile &document, const QString &target)
{
    if (PrivateFolder::make(folder()).isEmpty())
        return EACCES;
    const QString name = folder() + QStringLiteral("/signed-")
                         + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-hhmmss-"))
                         + QUuid::createUuid().toString(QUuid::Id128).left(8);
    // The record first: a copy without one is never taken for an unfinished save.
    QSaveFile record(name + QLatin1String(Record));
    if (!record.open(QIODevice::WriteOnly) || !record.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)
        || record.write(QFileInfo(target).absoluteFilePath().toUtf8()) < 0 || !record.commit())
        return record.error() == QFileDevice::ResourceError ? ENOSPC : EIO;
    m_record = record.fileName();
    // A link to the complete file where it can be one, else a copy; flushed either way.
    const QString copy = name + QStringLiteral(".pdf");
    if (const int error = platform::FileReplacement(QFile::encodeName(copy).toStdString()).publish(document)) {
        QFile::remove(m_record);
        m_record.clear();
        return error;
    }
    m_copy = copy;
    return 0;
}

void UnfinishedSave::finish()
{
    if (!m_copy.isEmpty())
        QFile::remove(m_copy);
    told();
    m_copy.clear();
}

void UnfinishedSave::told()
{
    if (!m_record.isEmpty())
        QFile::remove(m_record);
    m_record.clear();
}

QStringList UnfinishedSave::takeNotices(const QString &target)
{
    QStringList notices;
    const QDir dir(folder());
    for (const QString &entry : dir.entryList({QLatin1String("*") + QLatin1String(Record)}, QDir::Files, QDir::Name)) {
        const QString record = dir.filePath(entry);
        const QString meant = recordedTarget(record);
        if (!target.isEmpty() && meant != QFileInfo(target).absoluteFilePath())
            continue;
        const QString copy = record.left(record.size() - int(sizeof Record - 1)) + QStringLiteral(".pdf");
        // Without its copy the save stopped before the file was touched.
        if (QFile::exists(copy)) {
            qWarning().noquote() << "A save stopped while writing over" << meant << "- the signed document is in" << copy;
            notices << translated("unfinished_save_found").arg(QDir::toNativeSeparators(meant), QDir::toNativeSeparators(copy));
        }
        QFile::remove(record);
    }
    return notices;
}
