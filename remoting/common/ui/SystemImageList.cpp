/*
 * Hands out one icon per file type, shared through a single application-wide list. iconIndex maps
 * a name to its MIME type, loads that type's icon on first use and returns its position in
 * m_icons, which icon then takes.
 */
#include "SystemImageList.h"

#include <QApplication>
#include <QListView>
#include <QMimeDatabase>
#include <QStyle>

namespace kestrel {

SystemImageList& SystemImageList::instance()
{
    static SystemImageList list;
    return list;
}

int SystemImageList::iconIndex(const QString& fileName)
{
    static const QMimeDatabase mimeDatabase;
    // Only the name is looked at, so the file need not exist.
    const QMimeType type = mimeDatabase.mimeTypeForFile(fileName, QMimeDatabase::MatchExtension);
    const QString key = type.name();
    const auto found = m_indexByType.constFind(key);
    if (found != m_indexByType.constEnd())
        return found.value();

    QIcon icon = QIcon::fromTheme(type.iconName());
    if (icon.isNull())
        icon = QIcon::fromTheme(type.genericIconName());
    if (icon.isNull())
        icon = QApplication::style()->standardIcon(QStyle::SP_FileIcon);
    const int index = static_cast<int>(m_icons.size());
    m_icons.append(icon);
    // Icons are only ever appended, so an index once given keeps its icon.
    m_indexByType.insert(key, index);
    return index;
}

QIcon SystemImageList::icon(int index) const
{
    return index >= 0 && index < m_icons.size() ? m_icons[index] : QIcon();
}

int GetFileIconIndex(const QString& fileName)
{
    return SystemImageList::instance().iconIndex(fileName);
}

void AttachSystemImageList(QAbstractItemView* view)
{
    const auto* list = qobject_cast<QListView*>(view);
    // A view that is no QListView, such as a table, gets the small size.
    const int size = list && list->viewMode() == QListView::IconMode
                         ? SystemImageList::kLargeIconSize
                         : SystemImageList::kSmallIconSize;
    view->setIconSize(QSize(size, size));
}

} // namespace kestrel
