// The least a Qt Widgets program does to put a window on the screen: an application and an
// empty window shown. Like tavro-host with TAVRO_FIRST_FRAME, it writes "first frame" to its
// standard output once the window has drawn its first frame, and then waits to be ended.

#include <QApplication>
#include <QEvent>
#include <QMetaObject>
#include <QWidget>

#include <cstdio>

namespace {

class FirstFrame : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && watched->isWidgetType()) {
            QCoreApplication::instance()->removeEventFilter(this);
            QMetaObject::invokeMethod(
                this,
                [] {
                    std::fputs("first frame\n", stdout);
                    std::fflush(stdout);
                },
                Qt::QueuedConnection);
        }
        return false;
    }
};

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    FirstFrame watcher;
    app.installEventFilter(&watcher);
    QWidget window;
    window.resize(1000, 700);
    window.show();
    return QApplication::exec();
}
