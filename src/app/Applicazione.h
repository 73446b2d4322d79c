#pragma once

class QApplication;
class QCoreApplication;

//! The set-up every run of the program shares: its name and version, Qt's own texts in Italian and the
//! free fonts that stand in for the ones the templates name. Window titles stay exactly as each window
//! sets them: no program name is appended to them.
void impostaApplicazione(QApplication& app);

//! The part of it that needs no screen: the name, the version and Qt's own texts in Italian (also for the
//! command line's help).
void impostaNomeETraduzioni(QCoreApplication& app);
