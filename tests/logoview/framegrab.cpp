// framegrab: a Qt generic plugin through which the splash tests see the
// screen.  Qt loads it into the program with its own option
//     -plugin framegrab:DIR
// (found through QT_PLUGIN_PATH), so the program runs unchanged.  After the
// first paint of a window it saves what the whole screen shows as
// DIR/frame1.png.  When FRAMEGRAB_REWRITE names a file, it then writes the
// bytes of FRAMEGRAB_REWRITE_FROM over that file in place, repaints every
// window and saves DIR/frame2.png.  Last it ends the event loop with exit
// code FRAMEGRAB_EXIT_CODE, so the program's exit status shows that it
// reached its event loop and returns the loop's result.
#include <QApplication>
#include <QFile>
#include <QGenericPlugin>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include <QWidget>

namespace {

const int FRAMEGRAB_EXIT_CODE = 3;

class FrameGrab : public QObject {
public:
    explicit FrameGrab(const QString &dir) : dir_(dir) { qApp->installEventFilter(this); }

protected:
    bool eventFilter(QObject *target, QEvent *event) override
    {
        // The paint fills the window's backing store; the grab runs once
        // the paint and its flush are over.
        if (!grab_queued_ && event->type() == QEvent::Paint && target->isWidgetType() &&
            static_cast<QWidget *>(target)->isWindow()) {
            grab_queued_ = true;
            QTimer::singleShot(0, this, [this] { run(); });
        }
        return false;
    }

private:
    void run()
    {
        qApp->removeEventFilter(this);
        save_screen("frame1.png");
        const QByteArray target = qgetenv("FRAMEGRAB_REWRITE");
        if (!target.isEmpty()) {
            rewrite(QString::fromLocal8Bit(target), QString::fromLocal8Bit(qgetenv("FRAMEGRAB_REWRITE_FROM")));
            for (QWidget *window : QApplication::topLevelWidgets())
                window->repaint();
            save_screen("frame2.png");
        }
        QCoreApplication::exit(FRAMEGRAB_EXIT_CODE);
    }

    void save_screen(const char *name)
    {
        QScreen *screen = QGuiApplication::primaryScreen();
        const QRect area = screen->geometry();
        screen->grabWindow(0, area.x(), area.y(), area.width(), area.height()).toImage().save(dir_ + "/" + name, "PNG");
    }

    static void rewrite(const QString &target, const QString &source)
    {
        QFile in(source), out(target);
        if (in.open(QIODevice::ReadOnly) && out.open(QIODevice::WriteOnly | QIODevice::Truncate))
            out.write(in.readAll());
    }

    QString dir_;
    bool grab_queued_ = false;
};

} // namespace

class FrameGrabPlugin : public QGenericPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QGenericPluginFactoryInterface_iid FILE "framegrab.json")
public:
    QObject *create(const QString &key, const QString &spec) override
    {
        return key == "framegrab" ? new FrameGrab(spec) : nullptr;
    }
};

#include "framegrab.moc"
