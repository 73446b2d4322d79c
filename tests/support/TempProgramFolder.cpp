/*
 * Makes a temporary program folder with a Database subfolder and, on request, a base-form database
 * built by FormaBase::creaDatabase. Paths are plain strings joined under the folder, and
 * startDataModule runs a data module's start-up on it.
 */
#include "support/TempProgramFolder.h"

#include <QDir>

#include "app/FormaBase.h"
#include "app/UDM.h"

TempProgramFolder::TempProgramFolder(bool withDatabase)
    : m_dir(QDir::tempPath() + QStringLiteral("/brevora-test-XXXXXX"))
{
    // The subfolder must exist before creaDatabase writes the file into it, and it is made even
    // when no database is wanted.
    QDir(m_dir.path()).mkpath(QStringLiteral("Database"));
    if (withDatabase)
        FormaBase::creaDatabase(databasePath());
}

TempProgramFolder::~TempProgramFolder() = default;

QString TempProgramFolder::databasePath() const
{
    return file(QStringLiteral("Database/DATABASE.FDB"));
}

QString TempProgramFolder::file(const QString& relative) const
{
    // Joins the path with '/' and does not check that the file exists.
    return m_dir.path() + QLatin1Char('/') + relative;
}

std::unique_ptr<TDM> TempProgramFolder::startDataModule() const
{
    auto dm = std::make_unique<TDM>(path());
    dm->DataModuleCreate();
    return dm;
}
