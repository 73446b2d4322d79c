// The resident memory the shared document list takes on 100,000 documents against the size of the values
// it fetched, so the price of holding rows as variants stays visible. The list is opened in a process that
// has given its free memory back to the system (malloc_trim), and the growth of the resident set
// (/proc/self/statm) is compared with the bytes of the values themselves: a text's characters as the
// program holds them (two bytes each), eight for a double or a 64-bit integer, four for an integer or a
// date, nothing for NULL. The heap's own count of bytes in use (mallinfo2) is printed beside it.
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <vector>

#include <malloc.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QVariant>

#include "db/Dataset.h"

#include "app/UDM.h"

#include "support/ArchivioDocumenti.h"
#include "support/RatioReporter.h"

namespace {

constexpr int kDocumenti = 100000;
constexpr int kMisure = 3;

long long residente()
{
    std::ifstream statm("/proc/self/statm");
    long long pagine = 0;
    long long residenti = 0;
    statm >> pagine >> residenti;
    return residenti * sysconf(_SC_PAGESIZE);
}

long long heapInUso()
{
    const struct mallinfo2 info = mallinfo2();
    return static_cast<long long>(info.uordblks + info.hblkhd);
}

long long byteDeiValori(const db::Dataset& d)
{
    long long byte = 0;
    for (int i = 0; i < d.count(); ++i) {
        for (const QVariant& v : d.rowValues(i)) {
            if (v.isNull())
                continue;
            switch (v.typeId()) {
            case QMetaType::QString:
                byte += v.toString().size() * qsizetype(sizeof(QChar));
                break;
            case QMetaType::QByteArray:
                byte += v.toByteArray().size();
                break;
            case QMetaType::Double:
            case QMetaType::LongLong:
            case QMetaType::QDateTime:
                byte += 8;
                break;
            case QMetaType::Bool:
                byte += 1;
                break;
            default:
                byte += 4;
                break;
            }
        }
    }
    return byte;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const auto archivio = ArchivioDocumenti::prepara(kDocumenti);
    if (!archivio)
        return 1;
    db::Dataset& fatture = archivio->dm().TFatture;

    std::vector<double> rapporti;
    long long valori = 0;
    for (int misura = 0; misura < kMisure; ++misura) {
        fatture.close();
        malloc_trim(0);
        const long long primaResidente = residente();
        const long long primaHeap = heapInUso();
        fatture.open();
        const long long crescita = residente() - primaResidente;
        const long long heap = heapInUso() - primaHeap;
        valori = byteDeiValori(fatture);
        std::printf("%d documenti: memoria residente +%.1f MB, heap in uso +%.1f MB, valori %.1f MB\n",
                    fatture.count(), crescita / 1e6, heap / 1e6, valori / 1e6);
        rapporti.push_back(double(crescita) / double(valori));
    }
    std::sort(rapporti.begin(), rapporti.end());
    RatioReporter::printRatio("memoria_elenco", rapporti[rapporti.size() / 2], 2.0);
    return 0;
}
