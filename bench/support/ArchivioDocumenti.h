#pragma once

#include <memory>

#include <QString>

class TDM;
class TempProgramFolder;

//! A temporary program folder whose shared document list holds many documents: all five kinds, ten
//! years of dates, suffixes empty, set and NULL, a thousand customer names (some of them NULL).
class ArchivioDocumenti
{
public:
    //! Builds the folder with \a documenti documents (at most 100,000); on failure prints why and returns
    //! nothing.
    static std::unique_ptr<ArchivioDocumenti> prepara(int documenti);
    ~ArchivioDocumenti();

    TDM& dm() const { return *m_dm; }
    //! The program folder the archive lives in.
    QString cartella() const;

    //! The main routine of a benchmark program on such a folder without windows: \a dm points to its data
    //! module while the benchmarks run, and the program ends with the ratio \a nome, the time of the
    //! benchmark \a numeratore over that of \a denominatore, against its goal \a obiettivo
    //! (RatioReporter::printRatio).
    static int eseguiBenchmark(int argc, char** argv, int documenti, TDM*& dm, const char* nome,
                               double obiettivo, const char* numeratore, const char* denominatore);

private:
    ArchivioDocumenti() = default;

    std::unique_ptr<TempProgramFolder> m_cartella;
    std::unique_ptr<TDM> m_dm;
};
