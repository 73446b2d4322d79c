/*
 * Raises StampaInCorso while an InStampa object lives and lowers it when destroyed.
 */
#include "documents/StatoEditore.h"

StatoEditore::InStampa::InStampa(StatoEditore& stato) : m_stato(stato)
{
    m_stato.StampaInCorso = true;
}

StatoEditore::InStampa::~InStampa()
{
    m_stato.StampaInCorso = false;
}
