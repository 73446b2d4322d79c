#pragma once

#include <QString>
#include <QVariant>

#include "report/ReportTemplate.h"

//! The document layouts: the built-in one and the template files the settings choose between.
namespace ModelloDocumento {

//! The built-in document layout, the same as the "Esteso" file rep_2.ffr; the program carries it so a
//! document prints even when the settings name no file.
report::ReportTemplate predefinito();

//! The template file of a TIPO_REPORT choice: "rep_1.ffr" for 0 (NULL too), "rep_2.ffr" for 1,
//! "rep_pers.ffr" for 2; empty for any other value, which prints with the built-in layout.
QString nomeFile(const QVariant& tipoReport);

} // namespace ModelloDocumento
