#pragma once

//! Registers the pictures of the start-up and login windows, which live in a static library.
void caricaRisorseAccesso();
