#include "documents/StatoEditore.h"

StatoEditore& StatoEditore::istanza()
{
    static StatoEditore stato;
    return stato;
}
