#pragma once

#include <QProgressBar>
#include <QWidget>

#include <memory>

namespace kestrel {

// A borderless 260 x 30 form centred on the screen, holding a smooth 250 x 20 progress bar
// at (5, 5) with step 1.
class ProgressForm : public QWidget
{
    Q_OBJECT

public:
    explicit ProgressForm(int maximum, QWidget* parent = nullptr);

    QProgressBar* bar() const { return m_bar; }
    // Advances the bar by one step.
    void step();

private:
    QProgressBar* m_bar = nullptr;
};

// Shows a progress form with that maximum; the caller steps its bar and frees it.
std::unique_ptr<ProgressForm> ShowProgressForm(int maximum);

} // namespace kestrel
