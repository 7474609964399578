#include "dialogs.h"

#include <QFileDialog>
#include <QMessageBox>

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
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Warning"), text, QMessageBox::Ok, parent);
    box.exec();
}

void QtDialogs::information(QWidget* parent, const QString& text) {
    // The summary separates its lines with CR, which a label does not break on.
    QString lines = text;
    lines.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QMessageBox box(QMessageBox::Information, QStringLiteral("Information"), lines, QMessageBox::Ok,
                    parent);
    box.exec();
}
