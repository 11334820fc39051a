/*
 * Asks for a music file and how often to play it, and leaves the answer as text in MusicFile and
 * LoopCount. OK runs Confirm, which writes both only once the path names an existing file, so a
 * refused or cancelled dialog leaves them unchanged.
 */
#include "MailMusic.h"

#include <ClientDialogs.h>

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

TMailMusicForm::TMailMusicForm(QWidget* parent)
    : TT_DialogForm(parent), m_file(new QLineEdit(this)),
      m_times(new QRadioButton(QStringLiteral("播放声音"), this)),
      m_count(new QLineEdit(QStringLiteral("1"), this)),
      m_endless(new QRadioButton(QStringLiteral("循环播放"), this))
{
    setObjectName(QStringLiteral("MailMusicForm"));
    setWindowTitle(QStringLiteral("背景音乐"));
    m_times->setChecked(true);
    // The pattern also matches an empty field, so Confirm has to cope with a blank count.
    m_count->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d*")), m_count));
    m_count->setMaximumWidth(60);
    auto* browse = new QPushButton(QStringLiteral("浏览..."), this);
    connect(browse, &QPushButton::clicked, this, [this] {
        const QString path = QFileDialog::getOpenFileName(this, QString(), m_file->text(),
                                                          QStringLiteral("All (*.*)"));
        // Cancelling the file picker returns an empty path, and the one already entered is kept.
        if (!path.isEmpty())
            m_file->setText(path);
    });
    auto* file = new QHBoxLayout;
    file->addWidget(new QLabel(QStringLiteral("音乐文件："), this));
    file->addWidget(m_file, 1);
    file->addWidget(browse);
    auto* repeat = new QGroupBox(QStringLiteral("重复设置"), this);
    auto* repeatLayout = new QHBoxLayout(repeat);
    // Adding the radio buttons to this layout makes the group box their parent, and as siblings
    // they exclude each other.
    repeatLayout->addWidget(m_times);
    repeatLayout->addWidget(m_count);
    repeatLayout->addWidget(m_endless);
    repeatLayout->addStretch();
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &TMailMusicForm::Confirm);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(file);
    layout->addWidget(repeat);
    layout->addWidget(buttons);
}

bool TMailMusicForm::Confirm()
{
    const QString path = m_file->text().trimmed();
    // isFile also refuses a folder, which a plain existence test would let through.
    if (path.isEmpty() || !QFileInfo(path).isFile()) {
        ClientDialogs::WarnDialog(QStringLiteral("所选文件不存在，请重新检查！"));
        return false;
    }
    MusicFile = path;
    // "-1" stands for endless play and overrides the count: with 5 typed, the result is "-1" if
    // endless is checked, else "5". A blank count becomes "1".
    LoopCount = m_endless->isChecked()
                    ? QStringLiteral("-1")
                    : (m_count->text().isEmpty() ? QStringLiteral("1") : m_count->text());
    accept();
    return true;
}
