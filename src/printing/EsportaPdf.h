#pragma once

#include <QString>

#include "report/PdfExport.h"

//! The document properties of every PDF made of a document, from the preview's export as well as for an
//! e-mail: Author "Brevora" and a Subject with the maker's credit; \a titolo becomes the Title.
report::PdfOptions OpzioniPdfDocumento(const QString& titolo);
