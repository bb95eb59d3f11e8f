#pragma once
// rvlnartdep: TRvln_ArtDepForm, the article dependencies dialog of one discount row: the discount's name (shown
// only), one manufacturer id, one program id, base article patterns and variant codes one per line. The main
// window's Discounts page loads a row's four stored texts into it, shows it, asks whether any dependency is set and
// stores the four texts it returns. Lines and stored lists convert as the discount matching reads them
// (contacts/data/ArticleDependencies), so what is stored here is what the matching sees.
// UI unit: Qt Widgets.

#include <QDialog>

#include <memory>

namespace Ui {
class TRvln_ArtDepForm;
}

class TRvln_ArtDepForm : public QDialog {
    Q_OBJECT
public:
    explicit TRvln_ArtDepForm(QWidget* pOwner = nullptr);
    ~TRvln_ArtDepForm() override;

    void setDiscountName(const QString& pName);
    // The manufacturer and program as they are; the base article and variant-code lists one item per line.
    void loadDependencies(const QString& pManufacturer, const QString& pProgram, const QString& pSpec,
                          const QString& pFeatures);
    void clearDependencies();

    // The edit's text without blanks at both ends.
    QString getManufacturerDependency() const;
    QString getProgramDependency() const;
    // The non-empty trimmed lines as a comma list.
    QString getSpecDependency() const;
    QString getFeatureDependency() const;
    // Whether any of the four results is not empty.
    bool hasDependencies() const;

private:
    std::unique_ptr<Ui::TRvln_ArtDepForm> ui;
};
