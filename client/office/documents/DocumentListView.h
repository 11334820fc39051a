#pragma once

#include <QIcon>
#include <QStringList>
#include <QWidget>

class QListWidget;
class QListWidgetItem;
class QStackedWidget;
class QTreeWidget;

// A page's file list in the four styles of the view menu: large icons, the list, small
// icons, and the report with its columns. One item a document, found by its caption.
class DocumentListView : public QWidget
{
    Q_OBJECT

public:
    enum Style
    {
        LargeIcons,
        List,
        SmallIcons,
        Report
    };

    DocumentListView(const QStringList& columns, QWidget* parent = nullptr);

    void setStyle(Style style);
    Style style() const { return m_style; }

    void clear();
    // cells: the caption first, then the report's other columns.
    void addItem(const QStringList& cells, const QIcon& icon);
    int count() const;
    int selectedIndex() const; // -1 when none
    QString selectedCaption() const;
    bool selectCaption(const QString& caption);
    QString captionAt(int index) const;
    QWidget* currentView() const;

signals:
    void selectionChanged();
    void activated();
    void menuRequested(const QPoint& globalPos);

private:
    void select(int index);
    void fitCell(QListWidgetItem* item) const;

    Style m_style = Report;
    QStackedWidget* m_stack;
    QListWidget* m_icons;
    QTreeWidget* m_report;
};
