// TK_WIDGET: what every widget of the toolkit has. Each widget class derives from its Qt
// widget class and from TK_WIDGET, which reaches the Qt side through the reference it is given.
#pragma once

class QWidget;

namespace toolkit {

class TK_WIDGET {
 public:
  TK_WIDGET(const TK_WIDGET&) = delete;
  TK_WIDGET& operator=(const TK_WIDGET&) = delete;
  virtual ~TK_WIDGET() = default;

  // Hides the widget and deletes it once control is back in the event loop; its container
  // forgets it then.
  void destroy();
  // Shown on screen: shown itself and inside shown containers up to a shown window.
  [[nodiscard]] bool is_displayed() const;

 protected:
  // `self` is the Qt part of the deriving widget.
  explicit TK_WIDGET(QWidget& self) : self_(self) {}

  // The Qt widget of `widget`, for containers that place it.
  static QWidget& qt_widget_of(TK_WIDGET& widget) { return widget.self_; }

 private:
  QWidget& self_;
};

}  // namespace toolkit
