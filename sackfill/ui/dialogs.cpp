#include "dialogs.h"

#include "messagebox.h"

#include <QFileDialog>

QString QtDialogs::openFileName(QWidget* parent) {
    QFileDialog Otevrit(parent, QStringLiteral("Otevřít konfiguraci"), QStringLiteral("."));
    Otevrit.setNameFilters({QStringLiteral("Textové soubory s konfigurací (*.txt)"),
                            QStringLiteral("Všechny soubory (*)")});
    Otevrit.setDefaultSuffix(QStringLiteral("txt"));
    Otevrit.setFileMode(QFileDialog::ExistingFile);
    Otevrit.setAcceptMode(QFileDialog::AcceptOpen);
    if (Otevrit.exec() != QDialog::Accepted || Otevrit.selectedFiles().isEmpty())
        return {};
    return Otevrit.selectedFiles().constFirst();
}

void QtDialogs::warning(QWidget* parent, const QString& text) {
    TMessageBox box(QStyle::SP_MessageBoxWarning, QStringLiteral("Warning"), text, parent);
    box.exec();
}

void QtDialogs::information(QWidget* parent, const QString& text) {
    TMessageBox box(QStyle::SP_MessageBoxInformation, QStringLiteral("Information"), text, parent);
    box.exec();
}
