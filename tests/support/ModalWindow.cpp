#include "support/ModalWindow.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QPointer>
#include <QScopeGuard>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QWidget>

namespace testsupport {

void driveModal(const std::function<QWidget *()> &window, const std::function<void()> &open,
                const std::function<void(QWidget &)> &steps)
{
    bool ran = false;
    QPointer<QWidget> shown;
    // The steps are posted for the window's own event loop; should `open` return without
    // running one, they are dropped with the context instead of running in the next test.
    QObject context;
    const int outerLoops = QThread::currentThread()->loopLevel();
    const QDeadlineTimer deadline(10000);
    std::function<void()> attempt;
    attempt = [&] {
        shown = window();
        // A window closed from a loop nested in it (a message shown while it was being shown)
        // would leave its own loop running with nothing on screen, so the steps wait until the
        // window's own loop is the innermost one.
        const bool up = shown && shown->isVisible() && QApplication::activeModalWidget() == shown
                        && QThread::currentThread()->loopLevel() == outerLoops + 1;
        if (!up && !deadline.hasExpired()) {
            QTimer::singleShot(10, &context, attempt);
            return;
        }
        ran = true;
        const auto close = qScopeGuard([&] {
            // A window the steps closed themselves (accepted, say) is left to end its loop: shown
            // again, it would be closed a second time and report a rejection.
            if (!shown || !shown->isVisible())
                return;
            shown->close();
            // Closed from a loop nested in its own showing (a message shown while it was being
            // shown, whose loop had not ended yet), a dialog goes on to run its loop with nothing
            // on screen. Until `open` returns, such a dialog is shown and closed again from its
            // own loop, the only one then running.
            auto *insist = new QTimer(&context);
            QObject::connect(insist, &QTimer::timeout, insist, [&shown, outerLoops] {
                if (!shown)
                    return;
                if (!shown->isVisible() && QThread::currentThread()->loopLevel() == outerLoops + 1)
                    shown->show();
                if (shown->isVisible())
                    shown->close();
            });
            insist->start(10);
        });
        if (!up) {
            QTest::qFail("the modal window did not open", __FILE__, __LINE__);
            return;
        }
        shown->activateWindow();
        if (!QTest::qWaitForWindowActive(shown)) {
            QTest::qFail("the modal window did not become active", __FILE__, __LINE__);
            return;
        }
        steps(*shown);
    };
    QTimer::singleShot(0, &context, attempt);
    open();
    QVERIFY2(ran, "no event loop ran while the window should have been open");
    QVERIFY2(!shown || !shown->isVisible(), "the window is still open");
}

} // namespace testsupport
