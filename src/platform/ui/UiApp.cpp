// QGuiApplication, QRasterWindow and the 60 Hz frame timer; Qt input becomes canvas input.
#include "platform/ui/UiApp.h"

#include <QBackingStore>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QInputMethod>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QRasterWindow>
#include <QRegion>
#include <QScreen>
#include <QTimer>
#include <QTouchEvent>
#include <QWheelEvent>
#include <chrono>

#include "platform/gfx/GuiRuntime.h"
#include "platform/ui/UiCanvas.h"

namespace platform {

namespace {
// Runs a canvas from Qt's event loop. Window turns Qt events into UiInputEvent values for
// UiApp::Input, which flips y and passes them to the canvas; scripted input takes the same way. A
// timer calls RunFrame, which plays due input, ticks and renders the canvas, then asks the window
// to show the changed pixels. Window handlers and the timer both use the canvas, so it is made
// before them and freed after them.
int64_t SteadyNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

UiKeyEvent KeyFrom(const QKeyEvent* e) {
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
      // Only the first character is tested, but the whole text is passed on. A key without
      // printable text, such as Tab, keeps the default key value.
      if (!e->text().isEmpty() && e->text().at(0).isPrint()) {
        k.key = UiKey::Text;
        k.text = e->text().toStdString();
      }
      break;
  }
  return k;
}

Qt::InputMethodHints HintsOf(const UiKeyboardOptions& o) {
  Qt::InputMethodHints h;
  if (!o.autocorrection) h |= Qt::ImhNoPredictiveText;
  if (o.multiline) h |= Qt::ImhMultiLine;
  if (o.secure) h |= Qt::ImhHiddenText | Qt::ImhSensitiveData | Qt::ImhNoAutoUppercase;
  return h;
}

// The system input method follows the soft keyboard: on while it is open, its composition
// dropped when it closes or is opened anew.
void FollowKeyboard(bool open) {
  QInputMethod* im = QGuiApplication::inputMethod();
  if (!im) return;
  // Drops any unfinished composition before the new state is queried, so text begun in one field
  // cannot carry over to the next.
  im->reset();
  im->update(Qt::ImQueryAll);
  if (open)
    im->show();
  else
    im->hide();
}
}  // namespace

class UiApp::Window : public QRasterWindow {
 public:
  explicit Window(UiApp& app) : _app(app) {}
  // Asks the window to show the pixels the last paint changed.
  void ShowPainted() {
    const UiCanvas& c = _app.Canvas();
    // A full paint skips the region list and invalidates the whole window.
    if (c.LastPaintWasFull()) {
      update();
      return;
    }
    QRegion region;
    for (const UiPixelRect& r : c.LastPaintedRegion()) region += QRect(r.x, r.y, r.width, r.height);
    update(region);
  }

 protected:
  void paintEvent(QPaintEvent* e) override {
    // Only what the window asks for: after a frame that is the region the canvas repainted.
    QPainter p(this);
    // Source mode copies the frame's pixels over the old ones instead of blending them, so
    // translucent pixels do not build up over repeated paints.
    p.setCompositionMode(QPainter::CompositionMode_Source);
    const QImage& frame = _app.Canvas().Frame();
    // The same rectangle serves as target position and source, so frame and window coordinates
    // match one to one.
    for (const QRect& r : e->region()) p.drawImage(r.topLeft(), frame, r);
  }
  void resizeEvent(QResizeEvent*) override {
    // The canvas gets the new size first, so onResize already sees it there.
    _app.Canvas().SetScreenSize(width(), height());
    if (_app.onResize) _app.onResize(width(), height());
  }
  void exposeEvent(QExposeEvent* e) override {
    QRasterWindow::exposeEvent(e);
    bool visible = isExposed();
    // Expose events also arrive when nothing changed; onVisible hears only of changes.
    if (visible != _visible) {
      _visible = visible;
      if (_app.onVisible) _app.onVisible(visible);
    }
  }
  void focusInEvent(QFocusEvent*) override {
    if (_app.onFocus) _app.onFocus(true);
  }
  void focusOutEvent(QFocusEvent*) override {
    if (_app.onFocus) _app.onFocus(false);
  }
  void closeEvent(QCloseEvent* e) override {
    // The app decides; the window stays until the loop ends.
    e->ignore();
    _app.RequestQuit();
  }
  void keyPressEvent(QKeyEvent* e) override { KeyInput(e, true); }
  void keyReleaseEvent(QKeyEvent* e) override {
    // A held key makes Qt send repeated release and press pairs. The repeated releases are dropped
    // while the presses pass, so the canvas sees several downs and one final up.
    if (!e->isAutoRepeat()) KeyInput(e, false);
  }
  void InputMethod(QInputMethodEvent* e) {
    UiInputEvent ev;
    // Committed text goes first, then the new composition. The second event is sent even when the
    // preedit is empty, which clears a composition that has just been committed.
    if (!e->commitString().isEmpty()) {
      ev.type = UiInputEvent::Type::Commit;
      ev.text = e->commitString().toStdString();
      _app.Input(ev);
    }
    ev.type = UiInputEvent::Type::Compose;
    ev.text = e->preeditString().toStdString();
    _app.Input(ev);
    e->accept();
  }
  void mousePressEvent(QMouseEvent* e) override {
    // The mouse uses pointer id -1, which cannot clash with touch ids because those are kept at 0
    // or above.
    if (e->button() == Qt::LeftButton) Pointer(UiInputEvent::Type::PointerDown, -1, e->position());
  }
  void mouseMoveEvent(QMouseEvent* e) override { Pointer(UiInputEvent::Type::PointerMove, -1, e->position()); }
  void mouseReleaseEvent(QMouseEvent* e) override {
    if (e->button() == Qt::LeftButton) Pointer(UiInputEvent::Type::PointerUp, -1, e->position());
  }
  void wheelEvent(QWheelEvent* e) override {
    // Qt gives 120 units for one notch of a common wheel, so an angle delta of -240 becomes -2
    // steps; finer devices give fractions.
    QPointF steps = QPointF(e->angleDelta()) / 120.0;
    // Scrolling bypasses UiApp::Input, so the position is flipped here.
    _app.Canvas().Scroll(Flip(e->position()), Vec2(float(steps.x()), float(steps.y())));
  }
  void touchEvent(QTouchEvent* e) override {
    for (const QEventPoint& pt : e->points()) {
      int id = pt.id() < 0 ? 0 : pt.id();
      switch (pt.state()) {
        case QEventPoint::Pressed:
          Pointer(UiInputEvent::Type::PointerDown, id, pt.position());
          break;
        case QEventPoint::Updated:
          Pointer(UiInputEvent::Type::PointerMove, id, pt.position());
          break;
        case QEventPoint::Released:
          Pointer(UiInputEvent::Type::PointerUp, id, pt.position());
          break;
        default:
          break;
      }
    }
    if (e->type() == QEvent::TouchCancel)
      for (auto& [id, pos] : _app.Canvas().ActivePointers()) {
        UiInputEvent ev;
        ev.type = UiInputEvent::Type::PointerCancel;
        ev.pointerId = id;
        _app.Input(ev);
      }
    e->accept();
  }
  // QWindow has no virtual handlers for input-method events, so they are picked out here before
  // the base class sees them.
  bool event(QEvent* e) override {
    if (e->type() == QEvent::InputMethodQuery) {
      InputMethodQuery(static_cast<QInputMethodQueryEvent*>(e));
      return true;
    }
    if (e->type() == QEvent::InputMethod) {
      InputMethod(static_cast<QInputMethodEvent*>(e));
      return true;
    }
    // Hiding is reported here and recorded in _visible, so a later expose event with the same
    // state does not report it twice.
    if (e->type() == QEvent::Hide && _visible) {
      _visible = false;
      if (_app.onVisible) _app.onVisible(false);
    }
    return QRasterWindow::event(e);
  }

 private:
  // The window is its own focus object: it takes input-method text only while the soft
  // keyboard is open.
  void InputMethodQuery(QInputMethodQueryEvent* e) {
    const UiDesktopKeyboard& kb = _app.Canvas().SoftKeyboard();
    const Qt::InputMethodQueries q = e->queries();
    // Answered even while the keyboard is closed, since this is how Qt learns that the window
    // takes no text; the other queries get values only while it is active.
    if (q & Qt::ImEnabled) e->setValue(Qt::ImEnabled, kb.IsActive());
    if (kb.IsActive()) {
      if (q & Qt::ImHints) e->setValue(Qt::ImHints, int(HintsOf(kb.Options())));
      if (q & Qt::ImSurroundingText) e->setValue(Qt::ImSurroundingText, QString::fromStdString(kb.Text()));
      if (q & Qt::ImCursorPosition) e->setValue(Qt::ImCursorPosition, qlonglong(kb.Caret()));
      if (q & Qt::ImAnchorPosition) e->setValue(Qt::ImAnchorPosition, qlonglong(kb.Caret()));
    }
    e->accept();
  }
  void Pointer(UiInputEvent::Type type, int id, QPointF p) {
    UiInputEvent ev;
    ev.type = type;
    ev.pointerId = id;
    ev.x = float(p.x());
    ev.y = float(p.y());
    _app.Input(ev);
  }
  void KeyInput(QKeyEvent* e, bool down) {
    UiInputEvent ev;
    ev.type = down ? UiInputEvent::Type::KeyDown : UiInputEvent::Type::KeyUp;
    ev.key = KeyFrom(e);
    ev.key.down = down;
    // Keys that KeyFrom could not map stop here and never reach the canvas.
    if (ev.key.key != UiKey::Other) _app.Input(ev);
  }
  // Qt's y runs down from the top; the canvas's runs up from the bottom.
  Vec2 Flip(QPointF p) const { return {float(p.x()), float(height() - p.y())}; }
  // The app owns this window and must outlive it, since nearly every handler goes through this
  // reference.
  UiApp& _app;
  bool _visible = false;
};

UiApp::UiApp(UiAppOptions options) : _frameRateHz(options.frameRateHz > 0 ? options.frameRateHz : 60) {
  // Must come first: screens, windows and timers need the Qt application object.
  EnsureGuiRuntime(options.headless ? GuiMode::Headless : GuiMode::Auto);
  _headless = options.headless || IsHeadlessRuntime();
  int w = options.width, h = options.height;
  // One missing dimension is enough for full screen, and the other is then ignored: 800 by 0 takes
  // the primary screen's size, or 1920 by 1200 without a screen.
  bool fullScreen = w <= 0 || h <= 0;
  if (fullScreen) {
    QScreen* screen = _headless ? nullptr : QGuiApplication::primaryScreen();
    w = screen ? screen->size().width() : 1920;
    h = screen ? screen->size().height() : 1200;
  }
  // Made before the window, whose resize and paint handlers use it as soon as it is shown.
  _canvas = std::make_unique<UiCanvas>(w, h);
  _startNs = SteadyNs();
  if (!_headless) {
    _window = std::make_unique<Window>(*this);
    _window->setTitle(QString::fromStdString(options.title));
    _window->resize(w, h);
    if (fullScreen)
      _window->showFullScreen();
    else
      _window->show();
    _canvas->SoftKeyboard().onOpenChanged = FollowKeyboard;
  }
  _timer = std::make_unique<QTimer>();
  _timer->setTimerType(Qt::PreciseTimer);
  // Whole milliseconds: 60 Hz gives an interval of 16.
  _timer->setInterval(1000 / _frameRateHz);
  QObject::connect(_timer.get(), &QTimer::timeout, [this] { RunFrame(); });
}

UiApp::~UiApp() {
  // No frame may start once the teardown has begun.
  _timer.reset();
  // The tree may still close the keyboard while it is freed; the window is gone by then.
  _canvas->SoftKeyboard().onOpenChanged = nullptr;
  _window.reset();
  _canvas.reset();
}

double UiApp::Now() const { return double(SteadyNs() - _startNs) / 1e9; }

// Either function may be empty; RunFrame then uses Now for that clock.
void UiApp::SetTimeSource(std::function<double()> frameTime, std::function<double()> realTime) {
  _frameTime = std::move(frameTime);
  _realTime = std::move(realTime);
}

void UiApp::Input(const UiInputEvent& event) {
  // Window pixels, y down from the top, to screen pixels, y up from the bottom.
  const Vec2 pos{event.x, float(_canvas->ScreenHeight()) - event.y};
  switch (event.type) {
    case UiInputEvent::Type::PointerDown:
      _canvas->PointerDown(event.pointerId, pos);
      break;
    case UiInputEvent::Type::PointerMove:
      _canvas->PointerMove(event.pointerId, pos);
      break;
    case UiInputEvent::Type::PointerUp:
      _canvas->PointerUp(event.pointerId, pos);
      break;
    case UiInputEvent::Type::PointerCancel:
      _canvas->PointerCancel(event.pointerId);
      break;
    case UiInputEvent::Type::KeyDown:
    case UiInputEvent::Type::KeyUp:
      // Both key types take this call; the down flag inside event.key tells them apart.
      _canvas->Key(event.key);
      break;
    case UiInputEvent::Type::Compose:
      // The first field is the composition and the second the committed text; each event fills
      // just one.
      _canvas->InputMethod(UiImeEvent{event.text, {}});
      break;
    case UiInputEvent::Type::Commit:
      _canvas->InputMethod(UiImeEvent{{}, event.text});
      break;
  }
}

void UiApp::PlayInput(std::vector<UiInputEvent> script) {
  _script = std::make_unique<UiInputPlayer>(std::move(script));
  // A negative start means not started; the first frame that plays the script sets it.
  _scriptStart = -1;
}

void UiApp::PlayDueInput(double realTime) {
  if (!_script || _script->Done()) return;
  if (_scriptStart < 0) _scriptStart = realTime;
  // Script times are milliseconds from that first frame: started at 5.0 s, a frame at 5.25 s asks
  // for what is due at 250.
  for (const UiInputEvent& ev : _script->Due((realTime - _scriptStart) * 1000.0)) Input(ev);
}

void UiApp::RunFrame() {
  double ft = _frameTime ? _frameTime() : Now();
  double rt = _realTime ? _realTime() : Now();
  ++_frames;
  // Set before input and onFrame, so that code called from them finds this frame's times on the
  // canvas. Tick follows both, and Render comes last to draw their changes in the same frame.
  _canvas->SetTimes(ft, rt);
  PlayDueInput(rt);
  if (onFrame) onFrame(ft, rt);
  _canvas->Tick(ft, rt);
  // Render runs in headless mode too; only showing the result needs a window.
  if (_canvas->Render() && _window) _window->ShowPainted();
}

int UiApp::Run() {
  _running = true;
  // Stays 0 when the loop ends without a call to Stop.
  _exitCode = 0;
  _timer->start();
  QGuiApplication::exec();
  _timer->stop();
  _running = false;
  return _exitCode;
}

void UiApp::Stop(int code) {
  // Run returns this field and ignores the result of exec, so the posted exit can pass 0 whatever
  // the code.
  _exitCode = code;
  _timer->stop();
  // Quitting before exec() runs is remembered by posting the quit into the loop.
  QMetaObject::invokeMethod(
      QCoreApplication::instance(), [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
}

// With a handler set, the request alone ends nothing: the loop runs on until Stop is called.
void UiApp::RequestQuit() {
  if (onQuitRequest)
    onQuitRequest();
  else
    Stop(0);
}

}  // namespace platform
