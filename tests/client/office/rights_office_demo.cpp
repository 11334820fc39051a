// An ordinary rights group at work as PNG files: the rights window on the salesmen's group
// (its 资料编辑 pages ticked, no review box), and the shared documents of two salesmen of
// that group, each in his own document window after the other has worked in the folder.
// Usage: kestrel_rights_office_demo [out-folder]
#include "DemoShots.h"
#include "TestInstallation.h"

#include <BaseData_Right.h>
#include <DM_Client.h>
#include <DM_MyOffice.h>
#include <DataSet.h>
#include <Document.h>
#include <DocumentStore.h>
#include <KestrelApplication.h>
#include <OfficeWindows.h>

#include <QFile>
#include <QMdiSubWindow>
#include <QTabWidget>

namespace {

// Gives back the path whether or not the open succeeded. The QFile closes as the function returns,
// so the bytes are written out before the caller passes the path to UploadDocument.
QString writeFile(const QDir& dir, const QString& name, const QByteArray& data)
{
    QFile file(dir.filePath(name));
    if (file.open(QIODevice::WriteOnly))
        file.write(data);
    return file.fileName();
}

} // namespace

int main(int argc, char** argv)
{
    KestrelApplication app(argc, argv);
    const QDir out = demo::outputFolder(argc, argv);
    RegisterOfficeWindows();
    auto site = TestInstallation::make(TestInstallation::Mode::Local);
    if (!site->ok() || !site->makeProfiles()) {
        qWarning() << site->error();
        return 1;
    }
    {
        // The session is declared before the window, so the window and the rights form inside it
        // go first when the block ends; the form works on admin.get() and must not outlive it.
        auto admin = site->administrator();
        QMainWindow main;
        main.resize(1280, 800);
        QMdiArea* area = demo::deskFrame(main);
        auto* rights = new TBaseData_RightForm(admin.get());
        // The subwindow takes the form as its child, so the plain new above needs no delete.
        area->addSubWindow(rights)->showMaximized();
        rights->SelectGroup(site->maker()->groupId(rightsprofiles::salesman().group));
        rights->pages()->setCurrentIndex(2);
        demo::save(&main, out, QStringLiteral("rights_salesmen_group"));
        // The pages a salesman's group holds: 资料编辑 (its 删除 list) and the tools.
        for (QTabWidget* tabs : rights->findChildren<QTabWidget*>()) {
            // findChildren also reaches tab sets nested inside other pages, so an outer and an
            // inner tab can both be turned in one pass, whatever order the widgets come in.
            for (int i = 0; i < tabs->count(); ++i) {
                if (tabs->tabText(i) == QStringLiteral("资料编辑") ||
                    tabs->tabText(i) == QStringLiteral("删除"))
                    tabs->setCurrentIndex(i);
            }
        }
        demo::save(&main, out, QStringLiteral("rights_salesmen_records"));
        // A second pass, made after the records picture is saved, so that turning these tabs can't
        // disturb it.
        for (QTabWidget* tabs : rights->findChildren<QTabWidget*>()) {
            for (int i = 0; i < tabs->count(); ++i) {
                if (tabs->tabText(i) == QStringLiteral("日常维护及其它"))
                    tabs->setCurrentIndex(i);
            }
        }
        demo::save(&main, out, QStringLiteral("rights_salesmen_tools"));
    }

    auto zhang = site->login(rightsprofiles::salesman());
    auto qian = site->login(rightsprofiles::otherDepartment());
    if (!zhang || !qian) {
        qWarning() << site->error();
        return 1;
    }
    // Answers yes to whatever the store asks, so the uploads run without a person; the second
    // callback stays empty.
    const DocumentStore::Prompts yes{[](const QString&) { return true; }, {}};
    auto* zhangOffice = zhang->findAreaModule<TDM_MyOfficeForm>(QStringLiteral("DM_MyOfficeForm"));
    auto* qianOffice = qian->findAreaModule<TDM_MyOfficeForm>(QStringLiteral("DM_MyOfficeForm"));
    // Removed with its contents when main ends, so the text files are there for both uploads.
    QTemporaryDir files;
    QString folder;
    {
        DocumentStore store(*zhangOffice);
        store.OpenLists();
        store.LoadFolder(DocumentStore::Shared, 0, QStringLiteral("-1"));
        store.folders(DocumentStore::Shared).setValue(u"Document_Dir_Name", "报价单");
        store.SaveFolder(DocumentStore::Shared);
        // Read after the save and kept outside the block: the other salesman's upload and both
        // document windows find the folder by this ID.
        folder = store.folders(DocumentStore::Shared).text(u"Document_Dir_ID");
        store.UploadDocument(DocumentStore::Shared, folder,
                             writeFile(QDir(files.path()), "华联报价.txt", "1200"), yes);
    }
    {
        DocumentStore store(*qianOffice);
        store.OpenLists();
        store.UploadDocument(DocumentStore::Shared, folder,
                             writeFile(QDir(files.path()), "东方报价.txt", "980"), yes);
    }
    // Both uploads are done before either window is built, so both pictures show the folder in its
    // final state. The clients are borrowed; zhang and qian own them beyond the loop.
    for (const auto& [client, name] :
         {std::pair{zhang.get(), QStringLiteral("shared_folder_zhang")},
          std::pair{qian.get(), QStringLiteral("shared_folder_qian")}}) {
        QMainWindow main;
        main.resize(1100, 600);
        QMdiArea* area = demo::deskFrame(main);
        auto* documents = new TDocumentForm(client);
        area->addSubWindow(documents)->showMaximized();
        documents->setCurrentPage(DocumentStore::Shared);
        documents->selectFolder(DocumentStore::Shared, folder);
        // Called by hand after the page and the folder are set, as a click on the selected folder
        // would do.
        documents->TreeClick();
        demo::save(&main, out, name);
    }
    return 0;
}
