#pragma once
// The module's non-visual container: the database object every query of the module runs on
// (alias "Data_Base"), the language dispatcher and the localiser of the user-interface pack.

#include "platform/db/Database.h"
#include "platform/lang/LangDispatcher.h"
#include "platform/lang/Localizer.h"
#include "session/ModuleConfig.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <exception>
#include <functional>
#include <memory>

class TDataModule_Library : public QObject {
    Q_OBJECT
public:
    // Receives an error of the creation handler; the data module is created regardless.
    using ErrorReporter = std::function<void(const std::exception&)>;

    explicit TDataModule_Library(QObject* owner = nullptr,
                                 const ErrorReporter& reportCreateError = {});
    ~TDataModule_Library() override;

    lang::LangDispatcher* siLangDispatcher_Main;
    db::Database* Database1;
    lang::Localizer cxLocalizer;

    // Creation handler: loads the first localiser file of localizerFiles() there is, and
    // activates it on the file's second language.
    void DataModuleCreate();
    // Prepares a session the module opened by itself: application role, session formats and
    // the current company from the parameter DEFAULT COMPANY.
    void Database1AfterConnect(db::Database& database);
    // Makes `codigo_empresa` the current company of the database session.
    void SetEmpresa(double codigo_empresa);

    // The localiser file beside the host's executable: a host that ships its own.
    static QString localizerFile();
    // The localiser files the creation handler looks for, first taken first: the host's own,
    // a site's own copy in the system's configuration folder (/etc/tavro), the file installed
    // with the module (PREFIX/share/tavro, found from the module library's own place).
    static QStringList localizerFiles();
    // The same for a host in `hostDir` and the module library at `moduleFile`.
    static QStringList localizerFiles(const QString& hostDir, const QString& moduleFile);
    // The parameter list in force until the host hands its parameters over: the driver's
    // settings, the deployment settings from the configuration, DEFAULT COMPANY=1.
    static QStringList designTimeParams(const session::ModuleConfig& config);
    // The company a parameter text names: a number read with the local decimal separator;
    // empty or not a number gives 1.
    static double companyFromText(const QString& text);

private:
    std::unique_ptr<db::Database> database_;
};

// The one instance, alive from load to LibExit.
extern TDataModule_Library* DataModule_Library;

// The parameter lines ("NAME=value", each ended by CR LF) the host left for this database
// session in tavro.tavro_session, in n_value order; the rows read are deleted, so they are
// handed over once.
QString LeParametrosSessao();
