#pragma once

//! Registers the pictures of the start-up windows, which live in a static library.
void caricaRisorseAccesso();
