#include "ConfigManager.h"
#include "LanguageManager.h"
#include "PageStrip.h"
#include "PdfHandler.h"
#include "PdfSignCoreWidget.h"
#include "TagMenu.h"
#include "TestPdf.h"
#include "../CapturedLog.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QProcess>
#include <QMenu>
#include <QProgressDialog>
#include <QScrollArea>
#include <QScrollBar>
#include <QtTest>

#include <cstdio>
#include <memory>
#include <sys/stat.h>
#include <fcntl.h>
#include <unistd.h>

namespace {

QString makePdf(const QString &path, int pages, const QSizeF &points = QSizeF(300, 200), int otherPage = -1,
                const QSizeF &otherPoints = QSizeF())
{
    QVector<TestPage> list(pages, TestPage{points.width(), points.height()});
    if (otherPage >= 0)
        list[otherPage] = TestPage{otherPoints.width(), otherPoints.height()};
    if (!TestPdf::writeBlank(path, list))
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

QString redPng()
{
    return TestPdf::solidPng(QSize(40, 20), Qt::red);
}

void sendMouse(QWidget *target, QEvent::Type type, Qt::MouseButton button, const QPoint &pos)
{
    // A move carries the buttons held during it (none: a hover).
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
    QMouseEvent event(type, pos, target->mapToGlobal(pos), type == QEvent::MouseMove ? Qt::NoButton : button, held,
                      Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

void drag(QWidget *target, const QPoint &from, const QPoint &to)
{
    sendMouse(target, QEvent::MouseButtonPress, Qt::LeftButton, from);
    sendMouse(target, QEvent::MouseMove, Qt::LeftButton, to);
    sendMouse(target, QEvent::MouseButtonRelease, Qt::LeftButton, to);
}

// Answers the next tag menu with the choice (None: dismiss it).
void answerMenu(TagMenu::Choice choice)
{
    QTimer::singleShot(0, [choice] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        QVERIFY(menu);
        if (choice == TagMenu::None) {
            QTest::keyClick(menu, Qt::Key_Escape);
            return;
        }
        for (QAction *action : menu->actions()) {
            if (action->data().toInt() == choice)
                menu->setActiveAction(action);
        }
        QTest::keyClick(menu, Qt::Key_Return);
    });
}

bool isRed(const QColor &c)
{
    return c.red() > 200 && c.green() < 60 && c.blue() < 60;
}

// "owner group mode" (the mode in octal) of the file at `path`.
QString ownership(const QString &path)
{
    struct stat info;
    return ::stat(QFile::encodeName(path), &info) != 0 ? QString()
           : QString("%1 %2 %3").arg(info.st_uid).arg(info.st_gid).arg(info.st_mode & 07777, 0, 8);
}

constexpr gid_t Office = 4300; // the group of a colleague and of the signer
constexpr uid_t Colleague = 4301, Signer = 4302;

// Makes `path` (a file holding `bytes`, or a folder when `mode` has S_IFDIR) owned by `uid` and `gid`, with `mode`.
bool makeOwned(const QString &path, uid_t uid, gid_t gid, mode_t mode, const QByteArray &bytes = {})
{
    QFile file(path);
    const bool made = S_ISDIR(mode) ? QDir().mkpath(path) : file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    return made && chown(QFile::encodeName(path), uid, gid) == 0 && chmod(QFile::encodeName(path), mode & 07777) == 0;
}

QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Its exit code, a space, what the operator reads.
QString told(QProcess &child)
{
    const bool ended = child.waitForFinished(120000) && child.exitStatus() == QProcess::NormalExit;
    return QString::number(ended ? child.exitCode() : -1) + ' ' + QString::fromUtf8(child.readAllStandardOutput());
}

// Savechild with the nameless-file shim and `env`, its data and cache in `home`.
void startShimmed(QProcess *child, const QString &home, const QStringList &env, const QStringList &args)
{
    QProcessEnvironment all = QProcessEnvironment::systemEnvironment();
    for (const QString &item : QStringList{"XDG_DATA_HOME=" + home, "XDG_CACHE_HOME=" + home, "LD_PRELOAD=" NONAMELESS_PATH,
                                           "ASAN_OPTIONS=" + all.value("ASAN_OPTIONS") + ":verify_asan_link_order=0"} + env)
        all.insert(item.section('=', 0, 0), item.section('=', 1));
    child->setProcessEnvironment(all);
    child->start(SAVECHILD_PATH, args);
}

// Savechild run as the signer (root ignores permissions), with `env` added: as told().
QString saveAsSigner(const QTemporaryDir &dir, const QStringList &args, const QStringList &env = {})
{
    const QString home = dir.filePath("signer"), signer = QString::number(Signer);
    if (!makeOwned(home, Signer, Signer, S_IFDIR | 0755) || chmod(QFile::encodeName(dir.path()), 0755) != 0)
        return QString();
    QProcess child;
    child.start("setpriv", QStringList{"--reuid", signer, "--regid", signer, "--groups", QString::number(Office), "env",
                                       "-u", "XDG_RUNTIME_DIR", "HOME=" + home, "XDG_DATA_HOME=" + home,
                                       "XDG_CACHE_HOME=" + home, "XDG_CONFIG_HOME=" + home} + env + QStringList{SAVECHILD_PATH} + args);
    return told(child);
}

} // namespace

class TestPdfSignCoreWidget : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void openEmitsInOrderThenBuildsPages();
    void failedOpenKeepsThePreviousDocument();
    void fileChangedOnDiskChangesNothing_data();
    void fileChangedOnDiskChangesNothing();
    void closeReturnsToNoDocument();
    void displayWidthFollowsTheViewport();
    void pageOfAnotherSizeGetsItsOwnHeight();
    void cacheStaysBoundedWhileScrolling();
    void gotoPageRefusesOutsideTheDocument();

    void addTagAtCenterFromSettings_data();
    void addTagAtCenterFromSettings();
    void resizeStopsAtTheMinimum();
    void moveIsClampedToThePage();
    void laterOverlappingTagIsPicked();
    void menuRetypes();
    void rightPressEndsADrag();
    void movingACapturedTagRedrawsItsPage();
    void languageChangeRetitles();
    void clearAndResetTags();

    void templateRoundTrip();
    void templateErrors_data();
    void templateErrors();
    void startSigning_data();
    void startSigning();
    void signingRequestSortsAndRetitles();
    void applySignDataKeepsThePage();
    void saveWritesTheTarget_data();
    void saveWritesTheTarget();
    void saveFailures_data();
    void saveFailures();
    void twoCopiesSavingAtOnceKeepTheirOwnDocuments();

private:
    void openAndWait(const QString &path);
    bool openWithEditableTag();
    QLabel *label(int index) const;
    QRect displayRect(int index) const { return w->tagDisplayRect(index); }
    QList<PdfSignTag> &tags() { return w->signData.tags; }
    PdfSignTag tagWithImage(int page, int y, int type, const QString &sign, const QString &fp) const;

    QSharedPointer<PdfHandler> handler;
    QSharedPointer<ConfigManager> config;
    QScopedPointer<QTemporaryDir> dir;
    std::unique_ptr<PdfSignCoreWidget> w;
    QString threePages;
    QStringList errors;
    QStringList infos;
};

void TestPdfSignCoreWidget::initTestCase()
{
    LanguageManager::instance().setLanguage(LanguageManager::Language::English);
    handler = PdfHandler::instance();
    config = ConfigManager::instance();
}

void TestPdfSignCoreWidget::init()
{
    dir.reset(new QTemporaryDir);
    QVERIFY(dir->isValid());
    threePages = makePdf(dir->filePath("three.pdf"), 3);
    w.reset(new PdfSignCoreWidget(config));
    w->resize(600, 500);
    w->show();
    errors.clear();
    infos.clear();
    connect(w.get(), &PdfSignCoreWidget::errorMessage, this, [this](const QString &m) { errors << m; });
    connect(w.get(), &PdfSignCoreWidget::infoMessage, this, [this](const QString &m) { infos << m; });
}

void TestPdfSignCoreWidget::cleanup()
{
    w.reset();
    handler->closeDocument();
    QDir(QFileInfo(PdfHandler::intermediateFilePath()).absolutePath()).removeRecursively();
    config->setValue("sign/tagWidth", 128);
    config->setValue("sign/tagHeight", 64);
    config->setValue("sign/defaultType", 1);
}

void TestPdfSignCoreWidget::openAndWait(const QString &path)
{
    QVERIFY(w->openPdf(path));
    QTRY_VERIFY(!w->strip->pages.isEmpty());
}

// One 150 x 80 tag on the first page, editing on; false when that could not be set up.
bool TestPdfSignCoreWidget::openWithEditableTag()
{
    openAndWait(threePages);
    if (QTest::currentTestFailed() || !w->addTag(0, QRect(100, 100, 150, 80), 1))
        return false;
    w->setEditEnabled(true);
    return true;
}

QLabel *TestPdfSignCoreWidget::label(int index) const
{
    return w->strip->pages.at(index).label;
}

PdfSignTag TestPdfSignCoreWidget::tagWithImage(int page, int y, int type, const QString &sign, const QString &fp) const
{
    PdfSignTag tag;
    tag.page = page;
    tag.x = 100;
    tag.y = y;
    tag.w = 400;
    tag.h = 200;
    tag.setType(type);
    tag.signImage = sign;
    tag.isSignDone = tag.isSignDone || !sign.isEmpty();
    tag.fpImage = fp;
    tag.isFpDone = tag.isFpDone || !fp.isEmpty();
    return tag;
}

// ---------------------------------------------------------------------------------------------

void TestPdfSignCoreWidget::openEmitsInOrderThenBuildsPages()
{
    QStringList log;
    connect(w.get(), &PdfSignCoreWidget::documentStateChanged, this, [&log](bool on) { log << QString("doc %1").arg(on); });
    connect(w.get(), &PdfSignCoreWidget::pageInfoChanged, this,
            [&log](int current, int total) { log << QString("page %1/%2").arg(current).arg(total); });
    connect(w.get(), &PdfSignCoreWidget::tagCountChanged, this, [&log](int n) { log << QString("tags %1").arg(n); });

    QVERIFY(!w->openPdf(QString()));
    QVERIFY(log.isEmpty());

    QVERIFY(w->openPdf(threePages));
    QCOMPARE(log, QStringList({"doc 1", "page 1/3", "tags 0"}));
    QVERIFY(w->hasDocument());
    QCOMPARE(w->pdfPath(), threePages);
    QCOMPARE(w->pageCount(), 3);
    QVERIFY(w->findChildren<QLabel *>("pdfPageLabel").isEmpty()); // built on the next turn

    QTRY_COMPARE(w->findChildren<QLabel *>("pdfPageLabel").size(), 3);
    QCOMPARE(log, QStringList({"doc 1", "page 1/3", "tags 0", "page 1/3", "page 1/3"}));
    QCOMPARE(label(0)->property("pageIndex").toInt(), 0);
    QCOMPARE(label(2)->property("pageIndex").toInt(), 2);
    QVERIFY(!label(0)->pixmap(Qt::ReturnByValue).isNull());
    QVERIFY(!w->isEditEnabled());
}

void TestPdfSignCoreWidget::failedOpenKeepsThePreviousDocument()
{
    QVERIFY(!w->openPdf(dir->filePath("missing.pdf")));
    QCOMPARE(errors, QStringList({"Failed to open PDF\nFile: " + dir->filePath("missing.pdf")
                                  + "\nReason: the file does not exist"}));
    QVERIFY(!w->hasDocument());
    errors.clear();

    openAndWait(threePages);
    w->setEditEnabled(true);
    QVERIFY(w->addTagAtCenter());
    QFile junk(dir->filePath("junk.pdf"));
    QVERIFY(junk.open(QIODevice::WriteOnly));
    junk.write("not a pdf at all");
    junk.close();

    QVERIFY(!w->openPdf(junk.fileName()));
    QCOMPARE(errors, QStringList({"Failed to open PDF\nFile: " + junk.fileName()
                                  + "\nReason: the file is damaged or is not a PDF"}));
    QVERIFY(w->hasDocument());
    QCOMPARE(w->pdfPath(), threePages);
    QCOMPARE(w->tagCount(), 1);
    QCOMPARE(handler->pageCount(), 3); // the holder has the document again
    QCOMPARE(w->findChildren<QLabel *>("pdfPageLabel").size(), 3);
    QVERIFY(!handler->renderPage(0).isNull());
}

void TestPdfSignCoreWidget::fileChangedOnDiskChangesNothing_data()
{
    QTest::addColumn<QString>("change");
    QTest::newRow("removed") << "remove";
    QTest::newRow("truncated") << "truncate";
    QTest::newRow("another document moved over it") << "replace";
    QTest::newRow("saved over by this session") << "save";
    // After the dash: where the private copy finds room, the cache folder without one.
    QTest::newRow("rewritten in place, the cache full: the temporary folder serves") << "rewrite-temp";
    QTest::newRow("rewritten in place, no room for a copy") << "rewrite-none";
    QTest::newRow("rewritten in place at the same size, its time put back, no room for a copy") << "samesize-none";
    QTest::newRow("truncated, no room for a copy") << "truncate-none";
    QTest::newRow("another document moved over it, no room for a copy") << "replace-none";
    QTest::newRow("saved over by another session twice, which was not refused") << "othersave";
    QTest::newRow("made private, renamed away and back, no room for a copy") << "chmod-none";
    QTest::newRow("rewritten at the same size, its time put back, a link added, no room for a copy") << "samelink-none";
    QTest::newRow("written over in place by this session, no room for a copy") << "linkedsave-none";
}

// The session works on the document as it was opened: after any change to the file on disk, the
// reload after signing and every save keep all its pages, and each image is in a save once.
// Where only the file itself can serve, a change of its bytes is told and nothing is saved from
// it; nor is the file saved over once another changed its bytes.
void TestPdfSignCoreWidget::fileChangedOnDiskChangesNothing()
{
    QFETCH(QString, change);
    const QString room = change.section('-', 1);
    change = change.section('-', 0, 0);
    const QByteArray cache = qgetenv("XDG_CACHE_HOME"), temp = qgetenv("TMPDIR");
    const auto restore = qScopeGuard([&] { qputenv("XDG_CACHE_HOME", cache), qputenv("TMPDIR", temp); });
    qputenv("XDG_CACHE_HOME", room.isEmpty() ? cache : "/proc/no-room");
    qputenv("TMPDIR", room == "none" ? "/proc/no-room" : temp);
    const QString copy = dir->filePath("copy.pdf");
    QVERIFY(TestPdf::writeWithContent(copy, 3));
    openAndWait(copy);
    PdfSignData data;
    data.tags << tagWithImage(3, 100, 1, redPng(), QString());
    w->applySignData(data);
    if (change == "remove")
        QVERIFY(QFile::remove(copy));
    if (change == "truncate")
        QVERIFY(QFile::resize(copy, 100));
    if (change == "replace") {
        const QString other = makePdf(dir->filePath("other.pdf"), 1);
        QVERIFY(::rename(QFile::encodeName(other), QFile::encodeName(copy)) == 0);
    }
    if (change == "rewrite")
        makePdf(copy, 1); // in place, the same file
    if (change == "othersave")
        QCOMPARE(QProcess::execute(SAVECHILD_PATH, {copy, copy, "2"}), 0);
    if (change == "chmod") {
        const QString away = dir->filePath("away.pdf");
        QVERIFY(QFile::setPermissions(copy, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        QVERIFY(QFile::rename(copy, away) && QFile::rename(away, copy));
    }
    if (change == "samelink" || change == "linkedsave")
        QVERIFY(::link(QFile::encodeName(copy), QFile::encodeName(dir->filePath("link.pdf"))) == 0);
    if (change == "samesize" || change == "samelink") { // another document byte for byte but one, the time as it was
        struct stat was;
        QFile file(copy);
        QVERIFY(file.open(QIODevice::ReadWrite) && fstat(file.handle(), &was) == 0);
        const char version = file.readAll().at(7); // %PDF-1.x
        QVERIFY(file.seek(7) && file.putChar(version == '7' ? '6' : '7') && file.flush());
        const timespec times[2] = {was.st_atim, was.st_mtim};
        QVERIFY(futimens(file.handle(), times) == 0);
    }
    if (change == "save" || change == "linkedsave")
        QVERIFY(w->savePdf(copy));
    const QDateTime before = QFileInfo(copy).lastModified();
    data.tags << tagWithImage(3, 500, 1, redPng(), QString());
    w->applySignData(data); // signed more: the document reloads
    QVERIFY(w->hasDocument());
    QCOMPARE(w->pageCount(), 3);
    const QString changedOnDisk = copy + "\nReason: the PDF file was changed on disk after it was opened";
    if (room == "none" && QStringList({"rewrite", "samesize", "samelink", "truncate"}).contains(change)) {
        QCOMPARE(errors, QStringList({translated("file_changed")}));
        QCOMPARE(tags().at(1).signImage, redPng());
        QVERIFY(!w->savePdf(copy));
        QVERIFY(errors.last().endsWith(changedOnDisk));
        QCOMPARE(QFileInfo(copy).lastModified(), before);
        return;
    }
    QVERIFY(errors.isEmpty());
    for (int page = 0; page < 3; ++page) { // each drawn as it was, none empty
        const QImage image = handler->renderPage(page).convertToFormat(QImage::Format_RGB32);
        const auto *pixels = reinterpret_cast<const QRgb *>(image.constBits());
        QVERIFY(std::any_of(pixels, pixels + image.sizeInBytes() / 4, [](QRgb pixel) { return qGray(pixel) < 128; }));
    }
    // Another's bytes in the opened file are not saved over; this session's own, or moved metadata, are no change.
    const bool others = !QStringList({"remove", "save", "chmod", "linkedsave"}).contains(change);
    QCOMPARE(w->savePdf(copy), !others);
    const QString saved = others ? dir->filePath("elsewhere.pdf") : copy;
    QVERIFY(!others || (errors.last().endsWith(changedOnDisk) && w->savePdf(saved)));
    // Saved in place, the session reads what it saved, whose images a later save adds to.
    QCOMPARE(TestPdf::imageMatrices(saved, 2).size(), change == "linkedsave" ? 3 : 2);
}

void TestPdfSignCoreWidget::closeReturnsToNoDocument()
{
    openAndWait(threePages);
    QVERIFY(w->addTagAtCenter());
    w->setEditEnabled(true);
    QStringList log;
    connect(w.get(), &PdfSignCoreWidget::documentStateChanged, this, [&log](bool on) { log << QString("doc %1").arg(on); });
    connect(w.get(), &PdfSignCoreWidget::pageInfoChanged, this,
            [&log](int current, int total) { log << QString("page %1/%2").arg(current).arg(total); });
    connect(w.get(), &PdfSignCoreWidget::tagCountChanged, this, [&log](int n) { log << QString("tags %1").arg(n); });

    w->closeDocument();
    QCOMPARE(log, QStringList({"page 1/0", "tags 0", "doc 0"}));
    QVERIFY(!w->hasDocument());
    QCOMPARE(w->tagCount(), 0);
    QVERIFY(w->pdfPath().isEmpty());
    QVERIFY(w->isEditEnabled()); // editing is independent of the document
    QVERIFY(w->findChildren<QLabel *>("pdfPageLabel").isEmpty());
    QVERIFY(!w->addTagAtCenter());
}

void TestPdfSignCoreWidget::displayWidthFollowsTheViewport()
{
    const QString a4 = makePdf(dir->filePath("a4.pdf"), 3, QSizeF(595, 842));
    const int scrollBar = w->strip->verticalScrollBar()->sizeHint().width();
    w->resize(1000 + scrollBar, 500);
    openAndWait(a4);
    QCOMPARE(w->strip->basePageSize, QSize(2479, 3508));
    QCOMPARE(w->strip->viewport()->width(), 1000);
    QCOMPARE(label(0)->width(), 904);
    QCOMPARE(w->strip->pages.at(0).pageScale, 904.0 / 2479);
    QCOMPARE(label(0)->height(), qRound(3508 * 904.0 / 2479));

    w->resize(3000 + scrollBar, 500);
    QCOMPARE(label(0)->width(), 1240);
    QCOMPARE(label(2)->width(), 1240);
}

void TestPdfSignCoreWidget::pageOfAnotherSizeGetsItsOwnHeight()
{
    const QString mixed = makePdf(dir->filePath("mixed.pdf"), 3, QSizeF(300, 200), 1, QSizeF(300, 400));
    w->resize(600, 3000); // every page in view
    openAndWait(mixed);
    QTRY_VERIFY(label(1)->height() > label(0)->height() * 3 / 2);
    QCOMPARE(label(1)->width(), label(0)->width());
    QCOMPARE(label(2)->height(), label(0)->height());
}

void TestPdfSignCoreWidget::cacheStaysBoundedWhileScrolling()
{
    const QString twenty = makePdf(dir->filePath("twenty.pdf"), 20);
    openAndWait(twenty);
    for (int page = 1; page <= 20; ++page) {
        w->gotoPage(page);
        QCOMPARE(w->currentPage(), page);
        QVERIFY(w->strip->pageCache.totalCost() <= 6);
        QVERIFY(w->strip->pageCache.count() <= 6);
        // A 500-pixel view shows at most three pages, plus one prefetched on each side.
        int shown = 0;
        for (int i = 0; i < 20; ++i) {
            if (label(i)->pixmap(Qt::ReturnByValue).isNull())
                QCOMPARE(label(i)->text(), QString("Page %1").arg(i + 1));
            else
                ++shown;
        }
        QVERIFY2(shown >= 1 && shown <= 5, qPrintable(QString("page %1 shows %2").arg(page).arg(shown)));
        QVERIFY(!label(page - 1)->pixmap(Qt::ReturnByValue).isNull());
    }
    QVERIFY(!label(19)->pixmap(Qt::ReturnByValue).isNull());
    QCOMPARE(label(0)->text(), QString("Page 1"));

    // Scrolling by hand follows the current page.
    w->strip->verticalScrollBar()->setValue(label(5)->geometry().top());
    QCOMPARE(w->currentPage(), 6);
    QVERIFY(!label(5)->pixmap(Qt::ReturnByValue).isNull());
}

void TestPdfSignCoreWidget::gotoPageRefusesOutsideTheDocument()
{
    w->gotoPage(1); // nothing without a document
    QVERIFY(errors.isEmpty());
    openAndWait(threePages);
    w->previousPage();
    QCOMPARE(errors, QStringList({"Invalid page number"}));
    w->gotoPage(3);
    QCOMPARE(w->currentPage(), 3);
    w->nextPage();
    w->gotoPage(0);
    QCOMPARE(errors.size(), 3);
    QCOMPARE(w->currentPage(), 3);
}

// ---------------------------------------------------------------------------------------------

void TestPdfSignCoreWidget::addTagAtCenterFromSettings_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("defaultType");
    QTest::addColumn<int>("type");
    QTest::newRow("defaults") << 128 << 1 << 1;
    QTest::newRow("fingerprint") << 128 << 2 << 2;
    QTest::newRow("huge width, unknown type") << 9999 << 7 << 1;
    QTest::newRow("zero width, type 0") << 0 << 0 << 1;
    QTest::newRow("page 2 of a looping page tree: no tag") << 128 << 1 << 0;
}

void TestPdfSignCoreWidget::addTagAtCenterFromSettings()
{
    QFETCH(int, width);
    QFETCH(int, defaultType);
    QFETCH(int, type);
    QVERIFY(!w->addTagAtCenter());
    QVERIFY(type || TestPdf::writeLooping(dir->filePath("looping.pdf"), true));
    openAndWait(type ? threePages : dir->filePath("looping.pdf"));
    config->setValue("sign/tagWidth", width);
    config->setValue("sign/defaultType", defaultType);
    QSignalSpy count(w.get(), &PdfSignCoreWidget::tagCountChanged);
    if (!type) { // the page shows as its placeholder
        w->gotoPage(2);
        QVERIFY(!w->addTagAtCenter() && count.isEmpty() && label(1)->text() == "Page 2");
        return;
    }

    QVERIFY(w->addTagAtCenter());
    QCOMPARE(count.size(), 1);
    QCOMPARE(w->tagCount(), 1);
    const PdfSignTag tag = tags().first();
    QCOMPARE(tag.type, type);
    QCOMPARE(tag.title, QString("Sign Area 1"));
    QVERIFY(tag.signImage.isEmpty() && tag.fpImage.isEmpty());
    const int labelWidth = label(tag.page - 1)->width();
    const QRect r = displayRect(0);
    QCOMPARE(r.width(), std::min(std::max(width, 32), labelWidth - 32));
    QCOMPARE(r.height(), 64);
    QVERIFY(r.left() >= 16 && r.right() < labelWidth - 16 + 1);
}

void TestPdfSignCoreWidget::resizeStopsAtTheMinimum()
{
    openAndWait(threePages);
    QVERIFY(w->addTag(0, QRect(100, 100, 200, 120), 1));
    const QRect start = displayRect(0);
    QLabel *page = label(0);

    // Without editing the press reaches nothing.
    sendMouse(page, QEvent::MouseButtonPress, Qt::LeftButton, QPoint(start.left(), start.center().y()));
    QVERIFY(!w->dragging);

    w->setEditEnabled(true);
    sendMouse(page, QEvent::MouseButtonPress, Qt::LeftButton, QPoint(start.left(), start.center().y()));
    QVERIFY(w->dragging);
    QCOMPARE(w->dragEdges, 1);
    QCOMPARE(page->cursor().shape(), Qt::SizeHorCursor);
    sendMouse(page, QEvent::MouseMove, Qt::LeftButton, QPoint(start.right() + 300, start.center().y()));
    sendMouse(page, QEvent::MouseButtonRelease, Qt::LeftButton, QPoint(start.right() + 300, start.center().y()));
    QVERIFY(!w->dragging);
    QCOMPARE(displayRect(0).width(), 96);
    QCOMPARE(displayRect(0).right(), start.right());

    const QRect narrow = displayRect(0);
    sendMouse(page, QEvent::MouseButtonPress, Qt::LeftButton, QPoint(narrow.center().x(), narrow.bottom()));
    QCOMPARE(w->dragEdges, 8);
    sendMouse(page, QEvent::MouseMove, Qt::LeftButton, QPoint(narrow.center().x(), 0));
    sendMouse(page, QEvent::MouseButtonRelease, Qt::LeftButton, QPoint(narrow.center().x(), 0));
    QCOMPARE(displayRect(0).size(), QSize(96, 56));
    QCOMPARE(displayRect(0).top(), start.top());
}

void TestPdfSignCoreWidget::moveIsClampedToThePage()
{
    QVERIFY(openWithEditableTag());
    QLabel *page = label(0);
    const QRect start = displayRect(0);

    sendMouse(page, QEvent::MouseButtonPress, Qt::LeftButton, start.center());
    QCOMPARE(w->dragEdges, 0);
    QCOMPARE(page->cursor().shape(), Qt::SizeAllCursor);
    sendMouse(page, QEvent::MouseMove, Qt::LeftButton, start.center() + QPoint(5000, 5000));
    sendMouse(page, QEvent::MouseButtonRelease, Qt::LeftButton, start.center() + QPoint(5000, 5000));
    QRect r = displayRect(0);
    QCOMPARE(r.size(), start.size());
    QCOMPARE(r.right(), page->width() - 1);
    QCOMPARE(r.bottom(), page->height() - 1);

    drag(page, r.center(), r.center() - QPoint(5000, 5000));
    QCOMPARE(displayRect(0), QRect(QPoint(0, 0), start.size()));

    // Hovering shows what a press would do.
    sendMouse(page, QEvent::MouseMove, Qt::NoButton, QPoint(page->width() - 5, page->height() - 5));
    QCOMPARE(page->cursor().shape(), Qt::ArrowCursor);
    sendMouse(page, QEvent::MouseMove, Qt::NoButton, QPoint(start.width() - 1, 30));
    QCOMPARE(page->cursor().shape(), Qt::SizeHorCursor);
}

void TestPdfSignCoreWidget::laterOverlappingTagIsPicked()
{
    openAndWait(threePages);
    QVERIFY(w->addTag(0, QRect(100, 100, 200, 120), 1));
    QVERIFY(w->addTag(0, QRect(150, 150, 200, 120), 2));
    w->setEditEnabled(true);
    const QPoint overlap(200, 200);
    QCOMPARE(w->tagIndexAt(0, overlap), 1);

    QSignalSpy count(w.get(), &PdfSignCoreWidget::tagCountChanged);
    answerMenu(TagMenu::Delete);
    sendMouse(label(0), QEvent::MouseButtonPress, Qt::RightButton, overlap);
    QCOMPARE(w->tagCount(), 1);
    QCOMPARE(tags().first().type, 1);
    QCOMPARE(count.size(), 1);
    QCOMPARE(count.first().first().toInt(), 1);

    // A right press beside every tag opens no menu.
    sendMouse(label(0), QEvent::MouseButtonPress, Qt::RightButton, QPoint(5, 5));
    QVERIFY(!QApplication::activePopupWidget());
}

void TestPdfSignCoreWidget::menuRetypes()
{
    openAndWait(threePages);
    PdfSignData data;
    data.tags << tagWithImage(1, 100, 1, redPng(), QString()) << tagWithImage(1, 500, 2, QString(), redPng());
    w->applySignData(data);
    w->setEditEnabled(true);
    QVERIFY(!w->hasPendingTags());

    // Another type: images cleared, parts opened by the new type.
    answerMenu(TagMenu::SignAndFingerprint);
    sendMouse(label(0), QEvent::MouseButtonPress, Qt::RightButton, displayRect(0).center());
    QCOMPARE(tags().at(0).type, 3);
    QVERIFY(tags().at(0).signImage.isEmpty());
    QVERIFY(!tags().at(0).isSignDone && !tags().at(0).isFpDone);
    QCOMPARE(w->firstPendingTag(), 0);

    // The same type, or no choice: nothing changes.
    answerMenu(TagMenu::FingerprintOnly);
    sendMouse(label(0), QEvent::MouseButtonPress, Qt::RightButton, displayRect(1).center());
    answerMenu(TagMenu::None);
    sendMouse(label(0), QEvent::MouseButtonPress, Qt::RightButton, displayRect(1).center());
    QCOMPARE(tags().at(1).type, 2);
    QCOMPARE(tags().at(1).fpImage, redPng());
    QVERIFY(tags().at(1).isFpDone);
}

void TestPdfSignCoreWidget::rightPressEndsADrag()
{
    QVERIFY(openWithEditableTag());
    QLabel *page = label(0);
    const QRect start = displayRect(0);

    sendMouse(page, QEvent::MouseButtonPress, Qt::LeftButton, start.center());
    sendMouse(page, QEvent::MouseMove, Qt::LeftButton, start.center() + QPoint(40, 10));
    answerMenu(TagMenu::Delete);
    sendMouse(page, QEvent::MouseButtonPress, Qt::RightButton, start.center() + QPoint(40, 10));
    QVERIFY(!w->dragging);
    QCOMPARE(w->tagCount(), 0);
    // The left release that follows has no drag to finish and moves nothing.
    sendMouse(page, QEvent::MouseMove, Qt::LeftButton, start.center() + QPoint(90, 90));
    sendMouse(page, QEvent::MouseButtonRelease, Qt::LeftButton, start.center() + QPoint(90, 90));
    QCOMPARE(w->tagCount(), 0);

    // Dismissed menu: the moved position stays and no further move follows.
    QVERIFY(w->addTag(0, QRect(100, 100, 150, 80), 1));
    sendMouse(page, QEvent::MouseButtonPress, Qt::LeftButton, start.center());
    sendMouse(page, QEvent::MouseMove, Qt::LeftButton, start.center() + QPoint(40, 10));
    answerMenu(TagMenu::None);
    sendMouse(page, QEvent::MouseButtonPress, Qt::RightButton, start.center() + QPoint(40, 10));
    sendMouse(page, QEvent::MouseMove, Qt::LeftButton, start.center() + QPoint(90, 90));
    QCOMPARE(displayRect(0).topLeft(), start.topLeft() + QPoint(40, 10));
}

void TestPdfSignCoreWidget::movingACapturedTagRedrawsItsPage()
{
    openAndWait(threePages);
    PdfSignData data;
    data.tags << tagWithImage(1, 100, 1, redPng(), QString());
    w->applySignData(data);
    w->setEditEnabled(true);
    QLabel *page = label(0);
    const QRect start = displayRect(0);
    QVERIFY(isRed(page->pixmap(Qt::ReturnByValue).toImage().pixelColor(start.center())));

    const QPoint delta(0, 200);
    drag(page, start.center(), start.center() + delta);
    QCOMPARE(displayRect(0), start.translated(delta));
    const QImage shown = page->pixmap(Qt::ReturnByValue).toImage();
    QVERIFY(!isRed(shown.pixelColor(start.center())));
    QVERIFY(isRed(shown.pixelColor(start.center() + delta)));
}

void TestPdfSignCoreWidget::languageChangeRetitles()
{
    openAndWait(threePages);
    QVERIFY(w->addTag(0, QRect(100, 100, 150, 80), 1));
    QVERIFY(w->addTag(1, QRect(100, 100, 150, 80), 1));
    LanguageManager::instance().setLanguage(LanguageManager::Language::ZhCN);
    const QString first = tags().at(0).title;
    const QString second = tags().at(1).title;
    LanguageManager::instance().setLanguage(LanguageManager::Language::English);
    QCOMPARE(first, QString::fromUtf8("签名区1"));
    QCOMPARE(second, QString::fromUtf8("签名区2"));
    QCOMPARE(tags().at(1).title, QString("Sign Area 2"));
}

void TestPdfSignCoreWidget::clearAndResetTags()
{
    openAndWait(threePages);
    QSignalSpy count(w.get(), &PdfSignCoreWidget::tagCountChanged);
    w->clearTags();
    QVERIFY(count.isEmpty());

    PdfSignData data;
    data.tags << tagWithImage(1, 100, 1, redPng(), QString()) << tagWithImage(2, 50, 3, redPng(), redPng());
    w->applySignData(data);
    QVERIFY(!w->hasPendingTags());
    w->resetTagStatus();
    QCOMPARE(w->firstPendingTag(), 0);
    QVERIFY(tags().at(1).fpImage.isEmpty() && !tags().at(1).isSignDone && !tags().at(1).isFpDone);
    QVERIFY(tags().at(0).isFpDone);

    count.clear();
    w->clearTags();
    QCOMPARE(w->tagCount(), 0);
    QCOMPARE(count.size(), 1);
    QCOMPARE(count.first().first().toInt(), 0);
}

// ---------------------------------------------------------------------------------------------

void TestPdfSignCoreWidget::templateRoundTrip()
{
    openAndWait(threePages);
    // Written in the writer's own form, so reading and writing again must give the same text.
    const QByteArray text = "[\n"
                            "    {\n"
                            "        \"h\": 60,\n"
                            "        \"page\": 1,\n"
                            "        \"title\": \"Sign Area 1\",\n"
                            "        \"type\": 3,\n"
                            "        \"w\": 120,\n"
                            "        \"x\": 100,\n"
                            "        \"y\": 200\n"
                            "    },\n"
                            "    {\n"
                            "        \"h\": 3,\n"
                            "        \"page\": 2,\n"
                            "        \"title\": \"Sign Area 2\",\n"
                            "        \"type\": 9,\n"
                            "        \"w\": 128,\n"
                            "        \"x\": -50,\n"
                            "        \"y\": 0\n"
                            "    }\n"
                            "]\n";
    const QString in = dir->filePath("in.json");
    QFile file(in);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(text).replace("Sign Area 2", "old title")); // titles are rewritten
    file.close();

    QSignalSpy count(w.get(), &PdfSignCoreWidget::tagCountChanged);
    QVERIFY(w->loadTemplateJson(in));
    QCOMPARE(infos, QStringList({"Template loaded"}));
    QCOMPARE(count.last().first().toInt(), 2);
    QCOMPARE(QVector<int>({tags().at(0).x, tags().at(0).y, tags().at(0).w, tags().at(0).h}),
             QVector<int>({313, 625, 375, 188}));

    const QString out = dir->filePath("out.json");
    QVERIFY(w->saveTemplateJson(out));
    QCOMPARE(infos.last(), QString("Template saved"));
    QFile written(out);
    QVERIFY(written.open(QIODevice::ReadOnly));
    QCOMPARE(written.readAll(), text);

    // A template without one usable entry still replaces the tags.
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(R"([{"page": 0, "w": 10, "h": 10}, {"page": 4, "w": 10, "h": 10}])");
    file.close();
    QVERIFY(w->loadTemplateJson(in));
    QCOMPARE(w->tagCount(), 0);
    QCOMPARE(infos.last(), QString("Template loaded"));
}

void TestPdfSignCoreWidget::templateErrors_data()
{
    QTest::addColumn<QString>("situation");
    QTest::addColumn<QString>("message");
    QTest::newRow("load without document") << "load-nodoc" << "Please open a PDF file first";
    QTest::newRow("save without document") << "save-nodoc" << "Please open a PDF file first";
    QTest::newRow("top-level object") << "object" << "Invalid template JSON format";
    QTest::newRow("syntax error") << "syntax" << "Invalid template JSON format";
    QTest::newRow("missing file") << "missing" << "Template operation failed";
    QTest::newRow("unwritable place") << "unwritable" << "Template operation failed";
}

void TestPdfSignCoreWidget::templateErrors()
{
    QFETCH(QString, situation);
    QFETCH(QString, message);
    const QString path = dir->filePath("t.json");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(situation == "syntax" ? R"([{"page": 1, "w": 10,, "h": 10}])" : R"({"page": 1, "w": 10, "h": 10})");
    file.close();
    if (!situation.endsWith("nodoc")) {
        openAndWait(threePages);
        QVERIFY(w->addTagAtCenter());
    }

    bool ok = true;
    if (situation == "save-nodoc")
        ok = w->saveTemplateJson(path);
    else if (situation == "unwritable")
        ok = w->saveTemplateJson(dir->filePath("no/such/folder/t.json"));
    else
        ok = w->loadTemplateJson(situation == "missing" ? dir->filePath("absent.json") : path);
    QVERIFY(!ok);
    QCOMPARE(errors, QStringList({message}));
    QVERIFY(infos.isEmpty());
    if (w->hasDocument())
        QCOMPARE(w->tagCount(), 1);
}

void TestPdfSignCoreWidget::startSigning_data()
{
    QTest::addColumn<QString>("situation");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QString>("info");
    QTest::addColumn<bool>("requested");
    QTest::newRow("no document") << "nodoc" << "Please open a PDF file first" << "" << false;
    QTest::newRow("no tags") << "notags" << "No signable areas" << "" << false;
    QTest::newRow("only never-pending tags") << "type9" << "" << "All signature areas are completed" << false;
    QTest::newRow("every tag done") << "done" << "" << "All signature areas are completed" << false;
    QTest::newRow("done, then reset") << "reset" << "" << "" << true;
    QTest::newRow("one pending") << "pending" << "" << "" << true;
    QTest::newRow("one row at one height, shuffled") << "row" << "" << "" << true;
}

void TestPdfSignCoreWidget::startSigning()
{
    QFETCH(QString, situation);
    QFETCH(QString, error);
    QFETCH(QString, info);
    QFETCH(bool, requested);
    if (situation != "nodoc")
        openAndWait(threePages);
    PdfSignData data;
    if (situation == "type9")
        data.tags << tagWithImage(1, 100, 9, QString(), QString()) << tagWithImage(2, 100, 0, QString(), QString());
    if (situation == "done" || situation == "reset")
        data.tags << tagWithImage(1, 100, 3, redPng(), redPng());
    if (situation == "pending")
        data.tags << tagWithImage(1, 100, 3, redPng(), redPng()) << tagWithImage(1, 300, 1, QString(), QString());
    for (int x : situation == "row" ? QList<int>{900, 100, 1300, 500} : QList<int>()) {
        data.tags << tagWithImage(1, 100, 1, QString(), QString());
        data.tags.last().x = x;
    }
    if (!data.tags.isEmpty())
        w->applySignData(data);
    if (situation == "reset")
        w->resetTagStatus();

    QSignalSpy signing(w.get(), &PdfSignCoreWidget::signingRequested);
    w->startSigning();
    QCOMPARE(errors, error.isEmpty() ? QStringList() : QStringList({error}));
    QCOMPARE(infos, info.isEmpty() ? QStringList() : QStringList({info}));
    QCOMPARE(signing.size(), requested ? 1 : 0);
    if (requested)
        QCOMPARE(signing.first().first().toString(), threePages);
    const PdfSignData sent = requested ? signing.first().at(1).value<PdfSignData>() : PdfSignData();
    for (int i = 0; situation == "row" && i < 4; ++i) { // titled and sent left to right
        QCOMPARE(sent.tags.at(i).x, 100 + 400 * i);
        QCOMPARE(sent.tags.at(i).title, QStringLiteral("Sign Area %1").arg(i + 1));
    }
}

void TestPdfSignCoreWidget::signingRequestSortsAndRetitles()
{
    openAndWait(threePages);
    QVERIFY(w->addTag(0, QRect(50, 20, 150, 80), 1));
    QVERIFY(w->addTag(0, QRect(50, 120, 150, 80), 2));
    w->setEditEnabled(true);
    // Drag the first tag below the second: the list keeps its order until signing starts.
    const QRect first = displayRect(0);
    drag(label(0), first.center(), first.center() + QPoint(0, 200));
    QCOMPARE(tags().first().type, 1);

    PdfSignData sent;
    connect(w.get(), &PdfSignCoreWidget::signingRequested, this,
            [&sent](const QString &, const PdfSignData &data) { sent = data; });
    w->startSigning();
    QCOMPARE(sent.tags.size(), 2);
    QCOMPARE(sent.tags.at(0).type, 2);
    QCOMPARE(sent.tags.at(1).type, 1);
    QVERIFY(sent.tags.at(0).y < sent.tags.at(1).y);
    QCOMPARE(sent.tags.at(0).title, QString("Sign Area 1"));
    QCOMPARE(sent.tags.at(1).title, QString("Sign Area 2"));
}

void TestPdfSignCoreWidget::applySignDataKeepsThePage()
{
    openAndWait(threePages);
    w->gotoPage(3);
    QSignalSpy count(w.get(), &PdfSignCoreWidget::tagCountChanged);
    PdfSignData data;
    data.tags << tagWithImage(3, 400, 1, redPng(), QString()) << tagWithImage(1, 100, 2, QString(), QString());
    w->applySignData(data);
    QCOMPARE(count.size(), 1);
    QCOMPARE(count.first().first().toInt(), 2);
    QCOMPARE(w->currentPage(), 3);
    QCOMPARE(tags().first().page, 1); // sorted
    QCOMPARE(handler->pageCount(), 3);
    const QRect captured = displayRect(1);
    QVERIFY(isRed(label(2)->pixmap(Qt::ReturnByValue).toImage().pixelColor(captured.center())));
}

void TestPdfSignCoreWidget::saveWritesTheTarget_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("linkedTo"); // empty: the name is the file itself
    QTest::newRow("over an earlier file") << "signed.pdf" << "";
    QTest::newRow("through a chain of links, the links stay") << "signed.pdf" << "archive/signed.pdf";
    QTest::newRow("a name of 250 bytes") << QString(82, QChar(0x7b7e)) + ".pdf" << "";
    QTest::newRow("a file of two names: both hold the signed document") << "hardlink.pdf" << "";
    QTest::newRow("a file with an access list keeps it") << "acl.pdf" << "";
    QTest::newRow("a new name beside a killed copy's leftover: nothing left") << "leftover.pdf" << "";
    QTest::newRow("a user's own .inkwarden-notes.txt beside it stays") << "notes.pdf" << "";
    QTest::newRow("a live copy's short-named file beside it stays") << "live.pdf" << "";
    QTest::newRow("the intermediate file's folder loses a killed copy's leftover") << "intermediate.pdf" << "";
    QTest::newRow("a new file in a folder with a default access list gets the mode the list gives") << "defacl.pdf" << "";
    QTest::newRow("two copies at once over a file of two names, writes paced: one whole document") << "paced.pdf" << "";
    QTest::newRow("a colleague's file in the office folder keeps owner and group") << "office/colleague.pdf" << "";
    QTest::newRow("one's own file of the office group keeps its group") << "office/group.pdf" << "";
    QTest::newRow("a writable file in a folder that takes no new file") << "locked/locked.pdf" << "";
    QTest::newRow("no nameless files: every temporary its owner's alone from the start") << "office/nameless.pdf" << "";
}

void TestPdfSignCoreWidget::saveWritesTheTarget()
{
    QFETCH(QString, name);
    QFETCH(QString, linkedTo);
    const QString setup = QFileInfo(name).baseName(); // the name says what lies there before the save
    const QString target = dir->filePath(name);
    // Longer than the signed document, so that one written over it in place must cut it short.
    const QByteArray longer(1 << 20, 'o');
    if (setup == "colleague" || setup == "group" || setup == "locked" || setup == "nameless") {
        if (geteuid() != 0)
            QSKIP("playing the colleague and the signer takes root");
        const uid_t owner = setup == "colleague" ? Colleague : Signer;
        const mode_t mode = setup == "locked" ? 0644 : 0660;
        const mode_t folderMode = setup == "colleague" ? 02770 : setup == "locked" ? 0555 : 0770;
        QVERIFY(makeOwned(QFileInfo(target).absolutePath(), 0, Office, S_IFDIR | folderMode));
        QVERIFY(makeOwned(target, owner, Office, S_IFREG | mode, longer));
        const QString made = dir->filePath("signer/made"); // each file the save makes, with its first mode
        const QStringList shim = {"LD_PRELOAD=" NONAMELESS_PATH, "NONAMELESS_CREATED=" + made,
                                  "ASAN_OPTIONS=" + qEnvironmentVariable("ASAN_OPTIONS") + ":verify_asan_link_order=0"};
        QCOMPARE(saveAsSigner(*dir, {threePages, target, "1"}, setup == "nameless" ? shim : QStringList()), QString("0 "));
        QCOMPARE(ownership(target), QString("%1 %2 %3").arg(owner).arg(Office).arg(mode, 0, 8));
        QCOMPARE(contents(target), contents(dir->filePath("signer/savechild/testoutput/pdf_test.pdf")));
        const QString modes = contents(made);
        const bool private600 = !("\n" + modes).contains(QRegularExpression("\n(?!600 |$)"));
        QVERIFY2(modes.contains(".inkwarden-") == (setup == "nameless") && private600, qPrintable(modes));
        return;
    }
    if (setup == "paced") {
        QVERIFY(makeOwned(target, 0, 0, S_IFREG | 0644, longer));
        QVERIFY(::link(QFile::encodeName(target), QFile::encodeName(target + "2")) == 0);
        // The second copy saves once the first, writing slowly, has begun.
        const QString paced[] = {makePdf(dir->filePath("pages.pdf"), 300), threePages};
        QProcess copies[2];
        startShimmed(&copies[0], paced[0] + ".home", {"NONAMELESS_SLOW_FILE=" + target, "NONAMELESS_SLOW_MS=250"}, {paced[0], target, "1", "1"});
        QTRY_VERIFY_WITH_TIMEOUT(contents(target).startsWith("%PDF"), 120000);
        startShimmed(&copies[1], paced[1] + ".home", {}, {paced[1], target, "1", "1"});
        const QString busy = "4 Failed to save PDF\nFile: " + target + "\nReason: another save is writing the file\n";
        const QString messages[] = {told(copies[0]), told(copies[1])};
        bool whole = false; // the file holds the document of a copy that said it saved it
        for (int i : {0, 1}) {
            QVERIFY2(messages[i] == "0 " || messages[i] == busy, qPrintable(messages[i]));
            whole = whole || (messages[i] == "0 " && contents(target) == contents(paced[i] + ".home/savechild/testoutput/pdf_test.pdf"));
        }
        QVERIFY(whole);
        QCOMPARE(QProcess::execute("qpdf", {"--check", target}), 0);
        return;
    }
    QVERIFY(!w->savePdf(dir->filePath("x.pdf")));
    openAndWait(threePages);
    QVERIFY(!w->savePdf(QString()));
    QVERIFY(errors.isEmpty() && infos.isEmpty());

    PdfSignData data;
    data.tags << tagWithImage(1, 100, 1, redPng(), QString());
    w->applySignData(data);
    const QString file = linkedTo.isEmpty() ? target : dir->filePath(linkedTo);
    QVERIFY(QDir().mkpath(QFileInfo(file).absolutePath()));
    if (!linkedTo.isEmpty()) { // signed.pdf -> hop -> archive/signed.pdf
        QVERIFY(QFile::link("hop", target));
        QVERIFY(QFile::link(linkedTo, dir->filePath("hop")));
    }
    // A new file beside what lies there before; a sweep must leave all but the dead's leftovers.
    const QString folder = QFileInfo(PdfHandler::intermediateFilePath()).absolutePath();
    const bool beside = setup == "leftover" || setup == "notes" || setup == "live" || setup == "intermediate" || setup == "defacl";
    const QString leftover = (setup == "intermediate" ? folder : dir->path()) + "/.inkwarden-"
                             + (setup == "notes" ? "notes.txt" : setup == "live" ? "l1ve0000" : "k1lled00");
    QFile old(beside ? leftover : file);
    QVERIFY(QDir().mkpath(folder) && old.open(QIODevice::WriteOnly) && old.write(longer) == longer.size() && old.flush());
    struct flock lock = {F_WRLCK, SEEK_SET, 0, 0, 0};
    QVERIFY(setup != "live" || fcntl(old.handle(), F_OFD_SETLK, &lock) == 0); // as its live maker holds it
    const auto kept = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup;
    QVERIFY(QFile::setPermissions(old.fileName(), kept));
    if (setup == "hardlink")
        QVERIFY(::link(QFile::encodeName(file), QFile::encodeName(dir->filePath("second name.pdf"))) == 0);
    QVERIFY(setup != "acl" || QProcess::execute("setfacl", {"-m", "u:4301:r", file}) == 0);
    QVERIFY(setup != "defacl" || QProcess::execute("setfacl", {"-d", "-m", "u::rw,g::rw,o::-", dir->path()}) == 0);

    CapturedLog log;
    QVERIFY(w->savePdf(target));
    QCOMPARE(infos, QStringList({"PDF saved"}));
    QFile saved(target);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    QCOMPARE(saved.readAll(), contents(PdfHandler::intermediateFilePath())); // and nothing of the older file after it
    QCOMPARE(TestPdf::imageMatrices(target, 0).size(), 1);
    QCOMPARE(PdfHandler::instance()->pageCount(), 3);
    QCOMPARE(QFileInfo(target).isSymLink(), !linkedTo.isEmpty());
    // A new file gets the mode any new file gets here, as three.pdf did.
    QCOMPARE(ownership(file).section(' ', 2), setup == "defacl" ? "660" : beside ? ownership(threePages).section(' ', 2) : "640");
    QCOMPARE(QFile::exists(leftover), setup == "notes" || setup == "live");
    if (setup == "hardlink") // the other name holds the signed document too
        QCOMPARE(TestPdf::imageMatrices(dir->filePath("second name.pdf"), 0).size(), 1);
    const QDir dataFolder = QFileInfo(QFileInfo(PdfHandler::intermediateFilePath()).absolutePath()).absoluteDir();
    QCOMPARE(QDir(dataFolder.filePath("unfinished")).entryList(QDir::Files), QStringList()); // the file is whole
    QCOMPARE(ownership(PdfHandler::intermediateFilePath()).section(' ', 2), "600"); // the signer's alone
    QProcess accessList; // kept where the file stays the same file
    accessList.start("getfacl", {"-n", file});
    QVERIFY(accessList.waitForFinished() && accessList.readAll().contains("user:4301:r--") == (setup == "acl"));
    // The intermediate file, then the target: each flushed, linked or renamed, its folder flushed.
    // In place: the signed document kept under a name of its own first, the file flushed where it is.
    QString steps;
    for (const QString &line : log.all().filter(QRegularExpression("^File step: ")))
        steps += line.startsWith("File step: flush folder") ? QChar('D') : line.at(11).toUpper();
    const QString way = setup == "hardlink" || setup == "acl" ? "F(L|R|LR)DF" : "F(L|R|LR)D";
    QVERIFY2(QRegularExpression("^F(L|R|LR)D" + way + "$").match(steps).hasMatch(), qPrintable(steps));
}

void TestPdfSignCoreWidget::saveFailures_data()
{
    QTest::addColumn<QString>("situation");
    QTest::addColumn<QString>("failing");
    QTest::addColumn<QString>("reason");
    QTest::newRow("read-only target") << "readonly" << "target" << "no permission to write the file";
    QTest::newRow("target folder missing") << "nofolder" << "target" << "the folder does not exist";
    QTest::newRow("target is a folder") << "folder" << "target" << "this is a folder, not a file";
    QTest::newRow("link round in a loop") << "loop" << "target" << "the link leads round in a loop and names no file";
    QTest::newRow("link into a missing folder names the folder") << "dangling" << "gone" << "the folder does not exist";
    QTest::newRow("link to a folder names the folder") << "linkfolder" << "afolder" << "this is a folder, not a file";
    QTest::newRow("new file in a folder that takes none names the folder")
        << "lockednew" << "locked" << "no permission to add a file to the folder";
    QTest::newRow("handler cannot write, stale file in the way")
        << "stale" << "intermediate" << "this is a folder, not a file";
    QTest::newRow("writer killed, as by pdfium on a damaged file")
        << "killed" << "target" << "the document could not be written; the file is unchanged";
    QTest::newRow("target under /proc") << "proc" << "target" << "the document could not be written";
    QTest::newRow("another save holds the file all the while") << "busy" << "target" << "another save is writing the file";
    QTest::newRow("a pipe where the file goes") << "fifo" << "target" << "it is not a regular file (a folder, a device or a pipe)";
    QTest::newRow("another user's link in a sticky folder all may write into is not followed") << "sticky" << "target"
        << "the link was made by another user in a folder others may write into; it was not followed";
    // Over a file of two names, written in place.
    QTest::newRow("the first write fails: unchanged, and told so") << "first" << "target"
        << "the document could not be written; the file is unchanged";
    QTest::newRow("a write fails midway: partly, and where the whole one is") << "midway" << "target"
        << "the file was only partly written over; the complete signed document is in %1";
    QTest::newRow("no room for the whole document: unchanged, and told so") << "tmpfs" << "target"
        << "the disk is full; the file is unchanged";
    QTest::newRow("intermediate folder full") << "full" << "intermediate" << "the disk is full";
    QTest::newRow("data folder cannot be made") << "nodata" << "data" << "the folder could not be created";
    QTest::newRow("Escape, close and a drag during a long save reach nothing")
        << "input" << "target" << "the document could not be written; the file is unchanged";
    QTest::newRow("killed midway through writing over a file of two names, another document saved since")
        << "inplacekill" << "target" << "";
    // Saved, or failed for want of memory; never ended by it.
    QTest::newRow("300 tags sharing one picture in 1.8 GB of address space") << "capped" << "" << "";
}

void TestPdfSignCoreWidget::saveFailures()
{
    QFETCH(QString, situation);
    QFETCH(QString, failing);
    QFETCH(QString, reason);
    openAndWait(threePages);
    QString target = dir->filePath("target.pdf");
    QFile old(target);
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("precious");
    old.close();
    const QString dataFolder = QFileInfo(QFileInfo(PdfHandler::intermediateFilePath()).absolutePath()).absolutePath();
    if (situation == "readonly")
        QVERIFY(QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::ReadGroup));
    if (situation == "nofolder")
        target = dir->filePath("gone/target.pdf");
    if (situation == "proc")
        target = "/proc/target.pdf";
    if ((situation == "sticky" || situation == "tmpfs") && geteuid() != 0)
        QSKIP("playing another user and mounting take root");
    QFile held(target); // as another copy of the program saving it holds it
    struct flock lock = {F_WRLCK, SEEK_SET, 0, 0, 0};
    QVERIFY(situation != "busy" || (held.open(QIODevice::ReadWrite) && fcntl(held.handle(), F_OFD_SETLK, &lock) == 0));
    if (situation == "fifo")
        QVERIFY(mkfifo(QFile::encodeName(target = dir->filePath("fifo.pdf")), 0644) == 0);
    if (situation == "sticky") { // a link to the signer's file, made by a colleague
        QVERIFY(makeOwned(dir->filePath("drop"), 0, 0, S_IFDIR | 01777) && QFile::link(target, dir->filePath("drop/x.pdf")));
        QVERIFY(lchown(QFile::encodeName(target = dir->filePath("drop/x.pdf")), Colleague, Office) == 0);
    }
    if (situation == "first" || situation == "midway" || situation == "tmpfs") {
        QProcess child;
        const QString home = dir->filePath("home"), unfinished = home + "/savechild/unfinished/";
        if (situation == "tmpfs") { // a full disk, in a mount of the child's own
            QVERIFY(QDir().mkpath(target = dir->filePath("full/target.pdf")) && QDir().rmdir(target));
            const QString full = "mount -t tmpfs -o size=64k tmpfs \"${1%/*}\" && printf precious >\"$1\" && ln \"$1\" \"$1.2\" && "
                                 "head -c 1M /dev/zero >\"$1.fill\"; \"$0\" \"$2\" \"$1\" 1 1; s=$?; cat \"$1\"; exit $s";
            child.start("unshare", {"-m", "sh", "-c", full, SAVECHILD_PATH, target, threePages});
        } else {
            QVERIFY(::link(QFile::encodeName(target), QFile::encodeName(target + "2")) == 0);
            startShimmed(&child, home, {"NONAMELESS_SLOW_FILE=" + target, "NONAMELESS_FAIL_AT_WRITE=" + QString(situation == "first" ? "1" : "2")},
                         {threePages, target, "1", "1"});
        }
        const QString out = told(child);
        const QStringList kept = QDir(unfinished).entryList({"*.pdf"}, QDir::Files); // only while the file is not whole
        QCOMPARE(kept.size(), int(situation == "midway"));
        const QString message = QString("4 Failed to save PDF\nFile: %1\nReason: %2\n").arg(target, kept.isEmpty() ? reason : reason.arg(unfinished + kept.first()));
        QCOMPARE(out, situation == "tmpfs" ? message + "precious" : message);
        QVERIFY(kept.isEmpty() || TestPdf::imageMatrices(unfinished + kept.first(), 0).size() == 1);
        QCOMPARE(contents(target) == "precious", situation == "first");
        return;
    }
    if (situation == "folder") {
        target = dir->filePath("folder.pdf");
        QVERIFY(QDir().mkpath(target));
    }
    if (situation == "loop" || situation == "dangling" || situation == "linkfolder") { // a link where the file goes
        const QString to = situation == "loop" ? "link.pdf" : situation == "dangling" ? "gone/real.pdf" : "afolder";
        QVERIFY(QDir().mkpath(dir->filePath("afolder")) && QFile::link(to, target = dir->filePath("link.pdf")));
    }
    if (situation == "lockednew") {
        if (geteuid() != 0)
            QSKIP("a folder that takes no new file holds one back from root");
        QVERIFY(makeOwned(dir->filePath(failing), 0, 0, S_IFDIR | 0555));
        QCOMPARE(saveAsSigner(*dir, {threePages, dir->filePath(failing + "/new.pdf"), "1"}),
                 QString("3 Failed to save PDF\nFile: %1\nReason: %2\n").arg(dir->filePath(failing), reason));
        return;
    }
    if (situation == "inplacekill") {
        // Torn at its second write; the signed document survives the next save, and an Open of the file says where.
        QVERIFY(::link(QFile::encodeName(target), QFile::encodeName(dir->filePath("second.pdf"))) == 0);
        QProcess child;
        const auto run = [&](const QStringList &args, const QStringList &env = {}) {
            startShimmed(&child, dir->filePath("home"), env, args);
            return told(child);
        };
        QCOMPARE(run({threePages, target, "1", "1"}, {"NONAMELESS_SLOW_FILE=" + target, "NONAMELESS_KILL_AT_WRITE=2"}), "-1 ");
        QCOMPARE(run({threePages, dir->filePath("other.pdf"), "1", "1"}), "0 ");
        const QRegularExpression notice(" The file " + QRegularExpression::escape(target)
                                        + " was only partly written over when the program stopped. The complete signed "
                                          "document is in ([^\n]+)\n");
        const QRegularExpressionMatch match = notice.match(run({target, dir->filePath("x.pdf"), "1"}));
        QVERIFY(match.hasMatch());
        QCOMPARE(TestPdf::imageMatrices(match.captured(1), 0).size(), 1);
        QVERIFY(!notice.match(run({target, dir->filePath("x.pdf"), "1"})).hasMatch()); // told once
        return;
    }
    if (situation == "stale") {
        // A folder in place of the intermediate file: the holder's save fails, and what lies
        // there must not be taken for this save's output.
        QVERIFY(QDir().mkpath(PdfHandler::intermediateFilePath() + "/keep"));
    }
    if (situation == "nodata") {
        QVERIFY(QDir(dataFolder).removeRecursively());
        QFile blocker(dataFolder);
        QVERIFY(blocker.open(QIODevice::WriteOnly));
    }
    if (situation == "capped") {
#ifdef INKWARDEN_SANITIZED
        QSKIP("a sanitizer reserves more address space than the limit");
#endif
        QProcess child;
        child.start("/bin/sh", {"-c", "ulimit -v 1800000 && exec \"$0\" \"$@\"", SAVECHILD_PATH, threePages, target, "1", "300"});
        QVERIFY(child.waitForFinished(600000) && child.exitStatus() == QProcess::NormalExit);
        const QString out = QString::fromUtf8(child.readAllStandardOutput());
        const QRegularExpression noMemory("^Failed to save PDF\nFile: [^\n]*\nReason: there is not enough memory\n$");
        QVERIFY2(child.exitCode() == 0 ? out.isEmpty() : child.exitCode() == 4 && noMemory.match(out).hasMatch(), qPrintable(out));
        const int saved = child.exitCode() == 0 ? 100 : 0;
        for (int page = 0; page < 3; ++page)
            QCOMPARE(TestPdf::imageMatrices(target, page).size(), saved);
        return;
    }
    // The writer waits for the rest of its job (the picture's 2.9 MB) while the pokes run.
    bool poked = false;
    QRect tag;
    if (situation == "input") {
        w->applySignData(PdfSignData{{}, {}, {tagWithImage(1, 100, 1, TestPdf::solidPng(QSize(1200, 600), Qt::red), {})}});
        w->setEditEnabled(true);
        tag = displayRect(0);
        QTimer::singleShot(0, this, [&] {
            QWidget *box = nullptr;
            QTRY_VERIFY((box = w->findChild<QProgressDialog *>()) && box->isVisible());
            QTest::keyClick(box, Qt::Key_Escape);
            box->close();
            const QPoint at = label(0)->mapTo(w.get(), tag.center());
            QTest::mousePress(w->windowHandle(), Qt::LeftButton, {}, at);
            QTest::mouseMove(w->windowHandle(), at + QPoint(0, 150));
            QTest::mouseRelease(w->windowHandle(), Qt::LeftButton, {}, at + QPoint(0, 150));
            QVERIFY(box->isVisible() && QApplication::activeModalWidget() == box);
            poked = true;
        });
    }

    {
        // The writer of even these blank pages goes past 100 bytes, this process does not; when
        // the limit does not kill, the writer's output fails as on a full disk.
        const bool capped = situation == "killed" || situation == "full" || situation == "input";
        FileSizeLimit limit(capped ? 100 : RLIM_INFINITY, situation != "full");
        QVERIFY(!w->savePdf(target));
    }
    if (situation == "nodata")
        QVERIFY(QFile::remove(dataFolder));
    if (situation == "input")
        QCOMPARE(displayRect(0), tag);
    QCOMPARE(poked, situation == "input");
    QVERIFY(w->hasDocument());
    QCOMPARE(PdfHandler::instance()->pageCount(), 3);
    // The operator learns which file failed and why.
    const QString file = failing == "target" ? target : failing == "data" ? dataFolder
                         : failing == "intermediate" ? PdfHandler::intermediateFilePath() : dir->filePath(failing);
    QCOMPARE(errors, QStringList({QString("Failed to save PDF\nFile: %1\nReason: %2").arg(file, reason)}));
    QVERIFY(infos.isEmpty());
    QFile kept(dir->filePath("target.pdf"));
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), QByteArray("precious"));
    QVERIFY(!QFile::exists(dir->filePath("gone")));
}

// Both copies write the same intermediate file; each target must get its own document, every time.
// Without nameless files, a copy killed at any flush leaves nothing once the next save ran there.
void TestPdfSignCoreWidget::twoCopiesSavingAtOnceKeepTheirOwnDocuments()
{
    const QString onePage = makePdf(dir->filePath("one.pdf"), 1);
    QProcess first, second;
    first.start(SAVECHILD_PATH, {onePage, dir->filePath("first.pdf"), "40"});
    second.start(SAVECHILD_PATH, {threePages, dir->filePath("second.pdf"), "40"});
    for (QProcess *copy : {&first, &second}) {
        QVERIFY(copy->waitForFinished(120000));
        QCOMPARE(copy->exitStatus(), QProcess::NormalExit);
        QCOMPARE(copy->exitCode(), 0);
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_CACHE_HOME", dir->filePath("cache"));
    env.insert("XDG_DATA_HOME", dir->filePath("data"));
    env.insert("LD_PRELOAD", NONAMELESS_PATH);
    env.insert("ASAN_OPTIONS", env.value("ASAN_OPTIONS") + ":verify_asan_link_order=0");
    QProcess copy;
    for (int flush = 1; flush <= 5; ++flush) { // two saves flush twice each; the fifth run saves
        env.insert("NONAMELESS_KILL_AT_FLUSH", QString::number(flush % 5));
        copy.setProcessEnvironment(env);
        copy.start(SAVECHILD_PATH, {threePages, dir->filePath(flush < 5 ? "killed.pdf" : "new.pdf"), "2"});
        QVERIFY(copy.waitForFinished(120000));
        // The private copy never keeps a name.
        QCOMPARE(QDir(dir->filePath("cache/savechild")).entryList(QDir::Files | QDir::Hidden), QStringList());
    }
    QCOMPARE(copy.exitCode(), 0);
    QCOMPARE(ownership(dir->filePath("new.pdf")), ownership(onePage)); // as any new file here
    QDirIterator left(dir->path(), {".inkwarden-*", ".scratch.*"}, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    QVERIFY2(!left.hasNext(), qPrintable(left.next()));
}

QTEST_MAIN(TestPdfSignCoreWidget)
#include "tst_pdfsigncorewidget.moc"
