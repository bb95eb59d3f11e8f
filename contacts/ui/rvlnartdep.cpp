/*
 * Lets the user edit the article conditions of a discount: manufacturer, program, specification
 * and features. Stored lists are turned into lines for the two multi-line edits on loading and
 * back into lists by the getters, so callers deal only with the stored form. The form keeps no
 * copy of its own; the edits are the only state, and they remain readable after the dialog closes.
 */
#include "contacts/ui/rvlnartdep.h"

#include "foundation/ExceptGuard.h"
#include "ui_rvlnartdep.h"

#include "contacts/data/ArticleDependencies.h"

#include <QPushButton>

TRvln_ArtDepForm::TRvln_ArtDepForm(QWidget* pOwner)
    : QDialog(pOwner), ui(std::make_unique<Ui::TRvln_ArtDepForm>())
{
    ui->setupUi(this);
    // A dialog border without border icons.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setMinimumSize(384, 300);
    connectGuarded(ui->btnArtDepOK, &QPushButton::clicked, this, &QDialog::accept);
    connectGuarded(ui->btnArtDepCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Whatever texts the form design contains are removed, so a new dialog starts without
    // dependencies.
    clearDependencies();
}

TRvln_ArtDepForm::~TRvln_ArtDepForm() = default;

// The name is independent of the dependencies: neither loading nor clearing them touches it.
void TRvln_ArtDepForm::setDiscountName(const QString& pName)
{
    ui->edtDiscountName->setText(pName);
}

void TRvln_ArtDepForm::loadDependencies(const QString& pManufacturer, const QString& pProgram, const QString& pSpec,
                                        const QString& pFeatures)
{
    ui->edtArtManufacturer->setText(pManufacturer);
    ui->edtArtProgram->setText(pProgram);
    // The specification and the features each have their own conversion to lines, while both
    // getters use the same one back.
    ui->edtArtSpec->setPlainText(discount::articleSpecLines(pSpec));
    ui->edtArtFeatures->setPlainText(discount::articleFeatureLines(pFeatures));
}

void TRvln_ArtDepForm::clearDependencies()
{
    ui->edtArtManufacturer->clear();
    ui->edtArtProgram->clear();
    ui->edtArtSpec->clear();
    ui->edtArtFeatures->clear();
}

QString TRvln_ArtDepForm::getManufacturerDependency() const
{
    return discount::trimDependency(ui->edtArtManufacturer->text());
}

QString TRvln_ArtDepForm::getProgramDependency() const
{
    return discount::trimDependency(ui->edtArtProgram->text());
}

QString TRvln_ArtDepForm::getSpecDependency() const
{
    return discount::dependencyListOfLines(ui->edtArtSpec->toPlainText());
}

QString TRvln_ArtDepForm::getFeatureDependency() const
{
    return discount::dependencyListOfLines(ui->edtArtFeatures->toPlainText());
}

// Asks the getters instead of the edits, so text that trimming or list conversion reduces to
// nothing does not count. One non-empty part is enough, and the later ones are then not evaluated.
bool TRvln_ArtDepForm::hasDependencies() const
{
    return !getManufacturerDependency().isEmpty() || !getProgramDependency().isEmpty() ||
           !getSpecDependency().isEmpty() || !getFeatureDependency().isEmpty();
}
