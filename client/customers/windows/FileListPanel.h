#pragma once

#include <QWidget>

#include <functional>

class TDM_CustManageForm;
class TLQDBGrid;

namespace kestrel {
class DataSet;
}

// The document list of a customer sub-record ("相关文档"): linked stored documents with
// "打开", "添加", "修改" and "删除". Without Commit the changes stay in the list's change
// log until the editor's OK sends them with the record; with it each change is sent at once
// and a refused one is undone, so a row leaves the list only after the server took it.
class TFileListPanel : public QWidget
{
    Q_OBJECT

public:
    TFileListPanel(TDM_CustManageForm& module, const QString& fileKeyField,
                   const QString& linkField, QWidget* parent = nullptr);

    // The file rows (the module's files set of the record).
    void setDataSet(kestrel::DataSet* files);
    kestrel::DataSet* dataSet() const { return m_files; }
    TLQDBGrid* grid() const { return m_grid; }
    // The record's key, written into each linked row.
    std::function<QString()> RecordKey;
    // Sends the list's pending change; false when refused.
    std::function<bool()> Commit;

    void addFile();
    void changeFile();
    void openFile();
    void deleteFile();

private:
    bool hasRow() const;
    void finish(bool picked);

    TDM_CustManageForm& m_module;
    QString m_keyField;
    QString m_linkField;
    kestrel::DataSet* m_files = nullptr;
    TLQDBGrid* m_grid = nullptr;
};
