#pragma once
// A number edit with spin buttons at its right edge. The buttons and the
// arrow keys step within the range; typed text is kept as typed, so an
// out-of-range value is refused when the form reads it, not clamped.

#include <QWidget>

class QLineEdit;
class QToolButton;

namespace tarno_config {

class SpinEdit : public QWidget {
public:
    explicit SpinEdit(QWidget* parent = nullptr);

    void SetRange(int minimum, int maximum);
    int Minimum() const { return minimum_; }
    int Maximum() const { return maximum_; }
    // Moves the value by delta steps, starting from the range's nearest end
    // when the text is no number or out of range.
    void Step(int delta);

    QLineEdit* Edit() const { return edit_; }
    QToolButton* UpButton() const { return up_; }
    QToolButton* DownButton() const { return down_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLineEdit* edit_;
    QToolButton* up_;
    QToolButton* down_;
    int minimum_ = 0;
    int maximum_ = 100;
};

} // namespace tarno_config
