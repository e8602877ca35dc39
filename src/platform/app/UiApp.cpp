// Qt side of the app: the raster window or the offscreen surface, and the timer-driven frame loop.
#include "platform/app/UiApp.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QRasterWindow>
#include <QScreen>
#include <QSocketNotifier>
#include <QTimer>
#include <QTouchEvent>
#include <QWheelEvent>

#include "platform/gfx/GuiRuntime.h"
#include "platform/sys/Clock.h"
#include "platform/sys/DeviceFacts.h"
#include "platform/ui/UiCanvas.h"

namespace platform {
namespace {

// Runs the frame loop on Qt's event loop and ties a UiCanvas to a window when there is a display
// to show it on. A timer calls Impl::Frame, which advances and renders the canvas and then asks
// the window to repaint; the window's event handlers send input the other way. Both sides share
// one Impl, so the canvas has to exist before the window does. Close events, the quit timer and
// signals all end in Quit, which makes Run return.
int gSignalPipe[2] = {-1, -1};

// Runs in signal context, where Qt calls are not allowed but write() is. The byte wakes the
// notifier set up in QuitOnSignals, and that calls Quit on the event loop.
void OnQuitSignal(int) {
  char c = 1;
  ssize_t n = write(gSignalPipe[1], &c, 1);
  (void)n;
}

UiKeyEvent KeyOf(const QKeyEvent* e) {
  UiKeyEvent k;
  switch (e->key()) {
    case Qt::Key_Escape:
    case Qt::Key_Back:
      k.key = UiKey::Back;
      break;
    case Qt::Key_Backspace:
      k.key = UiKey::Backspace;
      break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      k.key = UiKey::Return;
      break;
    default:
      // Control characters, such as the text Ctrl+C produces, are not printable and leave the
      // event at its defaults. Only the first character is tested, but the whole text is passed on
      // as UTF-8.
      if (!e->text().isEmpty() && e->text().at(0).isPrint()) {
        k.key = UiKey::Text;
        k.text = e->text().toStdString();
      }
      break;
  }
  return k;
}

// The window shows the canvas's last painted frame and feeds input back to it.
class CanvasWindow : public QRasterWindow {
 public:
  explicit CanvasWindow(UiApp::Impl* app) : _app(app) {}

 protected:
  void paintEvent(QPaintEvent*) override;
  void resizeEvent(QResizeEvent*) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void wheelEvent(QWheelEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void focusInEvent(QFocusEvent*) override;
  void focusOutEvent(QFocusEvent*) override;
  bool event(QEvent* e) override;

 private:
  UiApp::Impl* _app;
};

}  // namespace

struct UiApp::Impl {
  UiApp* self = nullptr;
  std::unique_ptr<UiCanvas> canvas;
  // Declared after the canvas so that it is destroyed first: its handlers use the canvas through a
  // raw Impl pointer.
  std::unique_ptr<CanvasWindow> window;
  QTimer frameTimer;
  QTimer quitTimer;
  std::unique_ptr<QSocketNotifier> signalNotifier;
  bool quitting = false;
  // Last visibility reported through onPause; lets the window report changes only.
  bool hidden = false;

  // Qt's y grows downwards and the canvas's upwards: with a height of 1200, a point at y = 200
  // becomes 1000.
  Vec2 ToCanvas(QPointF p) const { return {float(p.x()), float(canvas->ScreenHeight() - p.y())}; }

  void Resize(int w, int h) {
    if (w <= 0 || h <= 0) return;
    // An unchanged size stops here, so onResize fires only for a real change. The canvas and
    // Device() are updated before the callback, which therefore sees the new size in both.
    if (w == canvas->ScreenWidth() && h == canvas->ScreenHeight()) return;
    canvas->SetScreenSize(w, h);
    Device().screenW = w;
    Device().screenH = h;
    if (self->onResize) self->onResize(w, h);
  }

  void Frame() {
    Clock& clock = GetClock();
    // The frame time is fixed once, before onFrame, so the callback and the canvas work with the
    // same time for the whole frame. A clock of another type keeps the frame time it has.
    if (auto* system = dynamic_cast<SystemClock*>(&clock)) system->SetFrameTime(system->RealTime());
    if (self->onFrame) self->onFrame();
    canvas->Tick(clock.FrameTime(), clock.RealTime());
    // A repaint is requested only when Render reports true. update() merely schedules paintEvent,
    // which copies the finished image and does no rendering itself.
    if (canvas->Render() && window) window->update();
  }
};

namespace {

void CanvasWindow::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.drawImage(0, 0, _app->canvas->Frame());
}

void CanvasWindow::resizeEvent(QResizeEvent*) { _app->Resize(width(), height()); }

// The mouse uses pointer id -1 throughout; touch points use the ids Qt gives them.
void CanvasWindow::mousePressEvent(QMouseEvent* e) { _app->canvas->PointerDown(-1, _app->ToCanvas(e->position())); }
void CanvasWindow::mouseMoveEvent(QMouseEvent* e) {
  // Qt also sends moves with no button held; those are dropped, so the canvas gets drags but no
  // hovering.
  if (e->buttons() != Qt::NoButton) _app->canvas->PointerMove(-1, _app->ToCanvas(e->position()));
}
void CanvasWindow::mouseReleaseEvent(QMouseEvent* e) { _app->canvas->PointerUp(-1, _app->ToCanvas(e->position())); }
void CanvasWindow::wheelEvent(QWheelEvent* e) {
  // Qt counts 120 units for one notch of an ordinary wheel, so a delta of 240 scrolls by 2.0.
  QPointF d = QPointF(e->angleDelta()) / 120.0;
  _app->canvas->Scroll(_app->ToCanvas(e->position()), {float(d.x()), float(d.y())});
}
void CanvasWindow::keyPressEvent(QKeyEvent* e) { _app->canvas->Key(KeyOf(e)); }
void CanvasWindow::focusInEvent(QFocusEvent*) {
  if (_app->self->onFocus) _app->self->onFocus(true);
}
void CanvasWindow::focusOutEvent(QFocusEvent*) {
  if (_app->self->onFocus) _app->self->onFocus(false);
}

bool CanvasWindow::event(QEvent* e) {
  switch (e->type()) {
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel: {
      auto* t = static_cast<QTouchEvent*>(e);
      for (const QEventPoint& p : t->points()) {
        const int id = p.id();
        const Vec2 at = _app->ToCanvas(p.position());
        // A cancel applies to the whole touch sequence, so it is tested before the state of the
        // single point. Stationary points match no branch and send nothing.
        if (e->type() == QEvent::TouchCancel) {
          _app->canvas->PointerCancel(id);
        } else if (p.state() == QEventPoint::Pressed) {
          _app->canvas->PointerDown(id, at);
        } else if (p.state() == QEventPoint::Released) {
          _app->canvas->PointerUp(id, at);
        } else if (p.state() == QEventPoint::Updated) {
          _app->canvas->PointerMove(id, at);
        }
      }
      // Accepting matters: Qt turns unaccepted touches into mouse events, and the same finger
      // would then also act as pointer -1.
      e->accept();
      return true;
    }
    case QEvent::Expose: {
      const bool hidden = !isExposed();
      // Expose events also arrive for plain repaints, hence the comparison with the last state.
      // The event still goes on to the base class, which does the painting.
      if (hidden != _app->hidden) {
        _app->hidden = hidden;
        if (_app->self->onPause) _app->self->onPause(hidden);
      }
      break;
    }
    case QEvent::Close:
      _app->self->Quit();
      break;
    default:
      break;
  }
  return QRasterWindow::event(e);
}

}  // namespace

UiApp::UiApp(const UiAppOptions& options) : _impl(std::make_unique<Impl>()) {
  _impl->self = this;
  // Must come before the screen query, the window and the timers, which rely on Qt's application
  // object.
  EnsureGuiRuntime(options.headless ? GuiMode::Headless : GuiMode::Auto);
  const bool headless = options.headless || IsHeadlessRuntime();
  int w = options.width, h = options.height;
  // One missing dimension replaces both: 800x0 takes the full screen size, yet is shown as a
  // normal window because the width is above 0.
  if (w <= 0 || h <= 0) {
    QScreen* screen = headless ? nullptr : QGuiApplication::primaryScreen();
    w = screen ? screen->size().width() : 1920;
    h = screen ? screen->size().height() : 1200;
  }
  // Created before the window, whose resize handler reads the canvas size. Because the canvas
  // starts at the requested size, a first resize to that same size reports nothing.
  _impl->canvas = std::make_unique<UiCanvas>(w, h);
  Device().screenW = w;
  Device().screenH = h;
  if (!headless) {
    _impl->window = std::make_unique<CanvasWindow>(_impl.get());
    _impl->window->setTitle(QString::fromStdString(options.title));
    _impl->window->resize(w, h);
    if (options.width <= 0) {
      _impl->window->showFullScreen();
    } else {
      _impl->window->show();
    }
  }
  _impl->frameTimer.setTimerType(Qt::PreciseTimer);
  // The lambdas keep `this`, which stays valid because a UiApp can be neither copied nor moved.
  // The timer is only configured here; Run starts it.
  QObject::connect(&_impl->frameTimer, &QTimer::timeout, [this] { _impl->Frame(); });
  _impl->quitTimer.setSingleShot(true);
  QObject::connect(&_impl->quitTimer, &QTimer::timeout, [this] { Quit(); });
  SetTargetFrameRate(60);
}

UiApp::~UiApp() {
  // An open pipe means QuitOnSignals got as far as creating it. Default handling returns here,
  // while the pipe stays open for a later UiApp to use.
  if (gSignalPipe[0] >= 0) {
    signal(SIGINT, SIG_DFL);
    signal(SIGTERM, SIG_DFL);
  }
}

UiCanvas& UiApp::Canvas() { return *_impl->canvas; }

// Whole milliseconds: 60 fps gives 16 ms and 30 fps gives 33 ms. Zero or a negative rate falls
// back to 16 ms.
void UiApp::SetTargetFrameRate(int fps) { _impl->frameTimer.setInterval(fps > 0 ? 1000 / fps : 16); }

int UiApp::Run() {
  _impl->quitting = false;
  _impl->frameTimer.start();
  int rc = QGuiApplication::exec();
  _impl->frameTimer.stop();
  return rc;
}

void UiApp::Quit() {
  // Several sources can ask to quit during one run; only the first reaches Qt. Run clears the
  // flag, so the loop can be started again.
  if (_impl->quitting) return;
  _impl->quitting = true;
  QGuiApplication::quit();
}

void UiApp::QuitAfter(double seconds) { _impl->quitTimer.start(int(seconds * 1000)); }

void UiApp::QuitOnSignals() {
  // The pipe is created once per process. If that fails, the signals keep the handling they had.
  if (gSignalPipe[0] < 0) {
    if (pipe2(gSignalPipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
  }
  _impl->signalNotifier = std::make_unique<QSocketNotifier>(gSignalPipe[0], QSocketNotifier::Read);
  QObject::connect(_impl->signalNotifier.get(), &QSocketNotifier::activated, [this] {
    char buf[16];
    // Drains the pipe, since the notifier would keep firing while bytes remain. The pipe is
    // non-blocking, so the last read fails instead of waiting.
    while (read(gSignalPipe[0], buf, sizeof buf) > 0) {
    }
    Quit();
  });
  struct sigaction sa = {};
  sa.sa_handler = OnQuitSignal;
  sigemptyset(&sa.sa_mask);
  // Installed last, once the pipe and its reader are ready, so the handler has a valid descriptor
  // to write to.
  sigaction(SIGINT, &sa, nullptr);
  sigaction(SIGTERM, &sa, nullptr);
}

void UiApp::RunFrame() { _impl->Frame(); }

}  // namespace platform
