#pragma once

#include <QString>

#include "db/Dataset.h"

class QGroupBox;
class QLineEdit;
class QWidget;

namespace ui {
class DBGrid;
} // namespace ui

//! What the customer and article pages of the main window share with the list windows of the same
//! tables: the grid columns, the search box and the dataset options.
namespace Anagrafiche {

//! Where a grid or a search box stands. The list windows give their columns other widths, leave the tax
//! codes of the customers out, and colour their search box yellow.
enum class Vista { Pagina, Elenco };

//! Shows \a clienti in \a griglia with the customer columns and widths of \a vista.
void colonneClienti(ui::DBGrid& griglia, db::Dataset& clienti, Vista vista);
//! Shows \a articoli in \a griglia with the article columns (code, description, price) and widths of \a
//! vista.
void colonneArticoli(ui::DBGrid& griglia, db::Dataset& articoli, Vista vista);

//! A search box and the "Cerca" group around it, neither with a parent yet.
struct Ricerca
{
    QGroupBox* gruppo = nullptr;
    QLineEdit* casella = nullptr;
};
//! The "Cerca" group \a nomeGruppo around the customer search box ECercaClienti, which names the fields
//! TFElencoClienti::CercaClienti looks in while empty and has a button that empties it.
Ricerca ricercaClienti(const QString& nomeGruppo, Vista vista);
//! The same for the article search box ECercaArticoli (see TFELencoArticoli::CercaArticoli).
Ricerca ricercaArticoli(const QString& nomeGruppo, Vista vista);

//! The options of the data module's customers and articles, for a list window's dataset of its own:
//! every write committed at once, empty texts written as NULL.
db::Dataset::Options opzioniDataset();

//! The outermost window above \a w (the main window), over which the windows of a page are centred;
//! nullptr when \a w has no parent.
QWidget* finestraPrincipale(QWidget* w);

} // namespace Anagrafiche
