#pragma once

#include <memory>

#include <QString>
#include <QTemporaryDir>

class TDM;

//! A fresh program folder with Database/DATABASE.FDB in the base form, made by the same code as
//! `brevora-db create`; removed with everything in it when the object goes.
class TempProgramFolder
{
public:
    //! \a withDatabase false leaves the Database folder empty (for start-up failures).
    explicit TempProgramFolder(bool withDatabase = true);
    ~TempProgramFolder();

    QString path() const { return m_dir.path(); }
    QString databasePath() const;
    //! A path inside the folder.
    QString file(const QString& relative) const;

    //! A data module on this folder after the start-up steps 1 to 8 (no windows).
    std::unique_ptr<TDM> startDataModule() const;

private:
    QTemporaryDir m_dir;
};
