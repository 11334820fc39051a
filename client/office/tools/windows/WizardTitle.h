#pragma once

#include <QString>

class QLabel;
class QWidget;

// The bold heading at the top of a wizard page.
QLabel* wizardTitle(const QString& text, QWidget* parent);
