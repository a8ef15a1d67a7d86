#pragma once
// What the host tests share: environment variables set for one test, a closer that answers the
// module's windows as a user would, keys typed into the module's windows by their object names
// (the module is a library loaded with dlopen, so the test reaches its windows through Qt alone),
// and PostgreSQL servers of a test's own for what the shared test server cannot undergo (a
// restart, a failover).

#include <QAbstractButton>
#include <QApplication>
#include <QByteArray>
#include <QDialog>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QKeySequence>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <vector>

namespace hosttest {

// Sets environment variables for the life of a test and puts them back afterwards.
class Environment {
public:
    ~Environment() {
        for (const auto& [name, value] : saved_)
            if (value)
                qputenv(name.constData(), *value);
            else
                qunsetenv(name.constData());
    }
    void set(const QByteArray& name, const std::optional<QByteArray>& value) {
        if (!saved_.count(name))
            saved_[name] = qEnvironmentVariableIsSet(name.constData())
                               ? std::optional<QByteArray>(qgetenv(name.constData()))
                               : std::nullopt;
        if (value)
            qputenv(name.constData(), *value);
        else
            qunsetenv(name.constData());
    }

private:
    std::map<QByteArray, std::optional<QByteArray>> saved_;
};

// Closes every window the module shows, recording what it said, the way a user closes a
// window with its close button.
class DialogCloser : public QObject {
public:
    DialogCloser() { qApp->installEventFilter(this); }
    ~DialogCloser() override { qApp->removeEventFilter(this); }
    DialogCloser(const DialogCloser&) = delete;
    DialogCloser& operator=(const DialogCloser&) = delete;
    QStringList shown;
    QStringList errors;
    // Windows left open (by their object name).
    QStringList kept;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show) {
            auto* dialog = qobject_cast<QDialog*>(watched);
            if (dialog && dialog->isWindow() && !kept.contains(dialog->objectName())) {
                auto* box = qobject_cast<QMessageBox*>(dialog);
                const QString text = box ? box->text() : dialog->objectName();
                // A deep copy: the module's literal texts go away with the library.
                shown << QString(text.constData(), text.size());
                // The module's error window says its message in its memo.
                if (auto* memo = dialog->findChild<QPlainTextEdit*>(QStringLiteral("Memo1"))) {
                    const QString said = memo->toPlainText();
                    errors << QString(said.constData(), said.size());
                }
                // A question whether to save what was begun is answered no.
                QAbstractButton* no = nullptr;
                if (box) {
                    for (QAbstractButton* b : box->buttons())
                        if (box->buttonRole(b) == QMessageBox::NoRole)
                            no = b;
                }
                QMetaObject::invokeMethod(
                    dialog,
                    [dialog, no] {
                        if (no)
                            no->click();
                        else
                            static_cast<QWidget*>(dialog)->close();
                    },
                    Qt::QueuedConnection);
            }
        }
        return false;
    }
};

// Keys typed into the module's windows, each step in the window it names: a step waits until
// that window is the active one with the focus inside it (a window opened by the previous key
// runs its own modal loop, and the next step runs inside that loop, as a storekeeper's keys
// reach it). Nothing waits on the clock: the steps are posted events. A step may be an action
// of the test (ending the storekeeper's session, holding a lock) run in its window's turn.
class Typist : public QObject {
public:
    // The window the following steps go to.
    Typist& in(const QString& window) {
        window_ = window;
        return *this;
    }
    Typist& key(Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) {
        steps_.push_back({window_, k, m, {}, {}});
        return *this;
    }
    Typist& text(const QString& t) {
        for (const QChar c : t)
            steps_.push_back({window_, Qt::Key_unknown, Qt::NoModifier, QString(c), {}});
        return *this;
    }
    Typist& then(std::function<void()> action) {
        steps_.push_back({window_, Qt::Key_unknown, Qt::NoModifier, {}, std::move(action)});
        return *this;
    }
    // Runs every step; a window that never comes fails the test, and the windows open then
    // are closed, so the test ends instead of waiting.
    void run() {
        QEventLoop end;
        end_ = &end;
        schedule();
        end.exec();
        end_ = nullptr;
    }
    // Each step with the control that received it.
    QStringList trail;

private:
    struct Step {
        QString window;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        QString text;
        std::function<void()> action;
    };
    void schedule() {
        QTimer::singleShot(0, this, [this] { next(); });
    }
    void next() {
        QWidget* active = QApplication::activeModalWidget();
        if (active == nullptr)
            active = QApplication::activeWindow();
        if (stalled_) {
            if (QApplication::activeModalWidget() != nullptr) {
                QApplication::activeModalWidget()->close();
                schedule();
            } else if (end_ != nullptr) {
                end_->quit();
            }
            return;
        }
        if (index_ >= steps_.size()) {
            if (end_ != nullptr)
                end_->quit();
            return;
        }
        const Step step = steps_[index_];
        QWidget* focus = QApplication::focusWidget();
        if (active == nullptr || active->objectName() != step.window || !active->isVisible() ||
            focus == nullptr || focus->window() != active) {
            // A few hundred thousand turns of an idle event loop: the window is not coming.
            if (++waits_ > 500000) {
                ADD_FAILURE() << "the window " << step.window.toStdString()
                              << " never became the active one (the active one: "
                              << (active ? active->objectName().toStdString() : "none")
                              << "); steps so far:\n"
                              << trail.join(u'\n').toStdString();
                stalled_ = true;
            }
            schedule();
            return;
        }
        waits_ = 0;
        ++index_;
        // Scheduled before the key is delivered, so that a window the key opens receives the
        // next step in its own modal loop.
        schedule();
        auto* line = qobject_cast<QLineEdit*>(focus);
        const QString what = step.action ? QStringLiteral("(action)")
                             : step.text.isEmpty()
                                 ? QKeySequence(step.key | step.modifiers).toString()
                                 : step.text;
        trail << what + QStringLiteral(" -> ") + step.window + u'.' + focus->objectName() +
                     (line ? QStringLiteral(" [") + line->text() + u']' : QString());
        if (step.action)
            step.action();
        else if (step.text.isEmpty())
            QTest::keyClick(focus, step.key, step.modifiers);
        else
            QTest::keyClick(focus, step.text.front().toLatin1());
    }
    std::vector<Step> steps_;
    std::size_t index_ = 0;
    QString window_;
    QEventLoop* end_ = nullptr;
    int waits_ = 0;
    bool stalled_ = false;
};

// PostgreSQL servers of the test's own, run by scripts/pg-cluster in a temporary folder: a
// primary, and on demand a standby that the primary commits to synchronously.
class OwnServers {
public:
    OwnServers() {
        // The servers run as the `postgres` system user, which must reach their folders.
        QFile::setPermissions(folder_.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                  QFileDevice::ExeOwner | QFileDevice::ExeOther |
                                                  QFileDevice::ExeGroup);
        url_ = script({QStringLiteral("start"), primary()});
    }
    ~OwnServers() {
        for (const QString& dir : {standby(), primary()})
            if (QFileInfo::exists(dir + QStringLiteral("/data/postmaster.pid")))
                QProcess::execute(QStringLiteral(TAVRO_SOURCE_DIR "/scripts/pg-cluster"),
                                  {QStringLiteral("stop"), dir});
    }
    OwnServers(const OwnServers&) = delete;
    OwnServers& operator=(const OwnServers&) = delete;

    // The primary's connection string, or, once a standby is made, the one that names both and
    // asks for the server that writes.
    const QString& url() const { return url_; }
    void addStandby() { url_ = script({QStringLiteral("standby"), standby(), primary()}); }
    // The primary dies: no checkpoint, every session cut.
    void killPrimary() { script({QStringLiteral("kill"), primary()}); }
    void restartPrimary() { script({QStringLiteral("restart"), primary()}); }
    void promoteStandby() { script({QStringLiteral("promote"), standby()}); }
    // The standby stops (the primary's commits then wait for it) and starts again (it catches
    // up, and the commits waiting for it return).
    void stopStandby() { script({QStringLiteral("stop"), standby()}); }
    void startStandby() { script({QStringLiteral("start"), standby()}); }

private:
    QString primary() const { return folder_.filePath(QStringLiteral("primary")); }
    QString standby() const { return folder_.filePath(QStringLiteral("standby")); }
    static QString script(const QStringList& arguments) {
        QProcess p;
        p.start(QStringLiteral(TAVRO_SOURCE_DIR "/scripts/pg-cluster"), arguments);
        p.waitForFinished(180000);
        QString out = QString::fromUtf8(p.readAllStandardOutput()).trimmed();
        if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
            throw std::runtime_error("scripts/pg-cluster " + arguments.join(' ').toStdString() +
                                     ": " + p.readAllStandardError().toStdString());
        return out;
    }
    QTemporaryDir folder_;
    QString url_;
};

} // namespace hosttest
