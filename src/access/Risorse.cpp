/*
 * Registers the static library's compiled-in "access" resources, so their pictures load.
 */
#include "access/Risorse.h"

#include <QtGlobal>

void caricaRisorseAccesso()
{
    Q_INIT_RESOURCE(access);
}
