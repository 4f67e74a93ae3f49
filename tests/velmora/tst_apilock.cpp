// The lock that serialises the pad exports between processes.

#include "ApiLock.h"

#include <Velmora.h>

#include <QtTest>
#include <atomic>
#include <csignal>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

class TestApiLock : public QObject
{
    Q_OBJECT

private slots:
    // In a folder of the user's own that no other user can create in: the runtime folder, else
    // a private one of the user's.
    void lockFileIsTheUsers()
    {
        qputenv("XDG_RUNTIME_DIR", "/run/user/4401");
        QCOMPARE(ApiLock::lockFilePath(), std::string("/run/user/4401/KMB_PDX_LOCKED_PAD_MUTEX"));
        qunsetenv("XDG_RUNTIME_DIR");
        const QString folder = QStringLiteral("/tmp/runtime-%1").arg(geteuid());
        QCOMPARE(QString::fromStdString(ApiLock::lockFilePath()), folder + "/KMB_PDX_LOCKED_PAD_MUTEX");
        QVERIFY(ApiLock().held());
        QCOMPARE(int(QFileInfo(folder).permissions()), 0x7700);
        QCOMPARE(int(QFileInfo(folder + "/KMB_PDX_LOCKED_PAD_MUTEX").permissions()), 0x6600);
    }

    void secondProcessWaitsForHolder_data()
    {
        QTest::addColumn<bool>("holderDies");
        QTest::newRow("holder dies") << true;
        QTest::newRow("holder stays") << false;
    }

    // A second process waits while the first holds the lock; the holder's death frees it.
    void secondProcessWaitsForHolder()
    {
        QFETCH(bool, holderDies);
        int ready[2];
        QCOMPARE(pipe(ready), 0);
        const pid_t holder = fork();
        QVERIFY(holder >= 0);
        if (holder == 0) {
            ApiLock lock;
            const char held = lock.held() ? 'y' : 'n';
            (void)!write(ready[1], &held, 1);
            for (;;)
                pause();
        }
        close(ready[1]);
        char held = 0;
        QCOMPARE(read(ready[0], &held, 1), ssize_t(1));
        close(ready[0]);
        QCOMPARE(held, 'y');

        int waiter[2];
        QCOMPARE(pipe(waiter), 0);
        const pid_t second = fork();
        QVERIFY(second >= 0);
        if (second == 0) {
            ApiLock lock;
            const char got = lock.held() ? 'y' : 'n';
            (void)!write(waiter[1], &got, 1);
            _exit(0);
        }
        close(waiter[1]);

        // Still waiting while the holder lives.
        QTest::qWait(300);
        pollfd pfd{waiter[0], POLLIN, 0};
        QCOMPARE(poll(&pfd, 1, 0), 0);
        if (holderDies)
            kill(holder, SIGKILL);
        else
            QCOMPARE(startSignature(0, 400, 200), int(VELMORA_LOCK_FAILED));
        char got = 0;
        QCOMPARE(read(waiter[0], &got, 1), ssize_t(1));
        QCOMPARE(got, holderDies ? 'y' : 'n');
        close(waiter[0]);
        kill(holder, SIGKILL); // one that stays goes now
        QCOMPARE(waitpid(holder, nullptr, 0), holder);
        int status = 0;
        QCOMPARE(waitpid(second, &status, 0), second);
        QVERIFY(WIFEXITED(status));
    }

    // Threads of one process exclude each other as well.
    void threadsOfOneProcess()
    {
        std::atomic<int> inside{0};
        std::atomic<int> overlaps{0};
        std::vector<std::thread> threads;
        for (int t = 0; t < 4; ++t)
            threads.emplace_back([&] {
                for (int i = 0; i < 200; ++i) {
                    ApiLock lock;
                    if (inside.fetch_add(1) != 0)
                        ++overlaps;
                    inside.fetch_sub(1);
                }
            });
        for (auto& t : threads)
            t.join();
        QCOMPARE(overlaps.load(), 0);
    }
};

QTEST_GUILESS_MAIN(TestApiLock)
#include "tst_apilock.moc"
