#pragma once

#include <QAbstractItemView>
#include <QHash>
#include <QIcon>
#include <QList>
#include <QString>

namespace kestrel {

// The desktop's icons of file types, shared by the windows that list files (attachments,
// the document store). Each file type gets an index on first use; icon(index) gives it.
class SystemImageList
{
public:
    static SystemImageList& instance();

    // Index of the icon of the file type of fileName, found by its extension.
    int iconIndex(const QString& fileName);
    QIcon icon(int index) const;
    int count() const { return static_cast<int>(m_icons.size()); }

    static constexpr int kSmallIconSize = 16;
    static constexpr int kLargeIconSize = 32;

private:
    SystemImageList() = default;
    QHash<QString, int> m_indexByType;
    QList<QIcon> m_icons;
};

int GetFileIconIndex(const QString& fileName);

// Gives a list view the icon sizes of the system lists: large icons in icon mode, small
// ones otherwise.
void AttachSystemImageList(QAbstractItemView* view);

} // namespace kestrel
