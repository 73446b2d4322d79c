#pragma once

#include <QString>

//! The web addresses the program shows and opens.
namespace Indirizzi {

//! The product's web site.
inline QString sitoProdotto()
{
    return QStringLiteral("https://www.brevora.it");
}
//! The maker's web site.
inline QString sitoProduttore()
{
    return QStringLiteral("https://www.brevora.it/chi-siamo");
}
//! A new message to the maker.
inline QString postaProduttore()
{
    return QStringLiteral("mailto:info@brevora.it");
}

} // namespace Indirizzi
