#include "platform/report/Spreadsheet.h"

#include "platform/report/Report.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryFile>
#include <QXmlStreamWriter>

#include <sys/stat.h>
#include <zip.h>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace report {

namespace {

// A write the file did not take (the disk full, the device gone).
struct FalhaDeEscrita {};

QString traduz(const char* texto) {
    return QCoreApplication::translate("report::Spreadsheet", texto);
}

// Why a file could not be written there, as plainly as the folder lets us tell.
[[noreturn]] void falhaAoGravar(const QString& fileName) {
    const QFileInfo info(fileName);
    const QString pasta = QDir::toNativeSeparators(info.absolutePath());
    if (info.isDir())
        throw SpreadsheetError(traduz("A planilha não foi gravada: %1 é uma pasta.")
                                   .arg(QDir::toNativeSeparators(fileName)));
    if (!QFileInfo(info.absolutePath()).isDir())
        throw SpreadsheetError(
            traduz("A planilha não foi gravada: a pasta %1 não existe.").arg(pasta));
    if (!QFileInfo(info.absolutePath()).isWritable() || (info.exists() && !info.isWritable()))
        throw SpreadsheetError(
            traduz("A planilha não foi gravada: não é permitido gravar em %1.").arg(pasta));
    throw SpreadsheetError(
        traduz("A planilha não foi gravada em %1: o arquivo não pôde ser escrito (disco cheio?).")
            .arg(QDir::toNativeSeparators(fileName)));
}

bool numero(const QVariant& v) {
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return true;
    default:
        return false;
    }
}

bool data(const QVariant& v) {
    return v.typeId() == QMetaType::QDateTime || v.typeId() == QMetaType::QDate;
}

bool vazio(const QVariant& v) {
    return !v.isValid() || v.isNull();
}

// A text cell of a CSV: a spreadsheet runs a cell that starts with '=', '+', '-' or '@' as a
// formula, so such a text (a name typed that way) is kept as text by a leading apostrophe;
// the cell is quoted when it holds the separator, a quote or a line break.
QString campoCsv(const QString& texto, bool eNumero, QChar separador) {
    QString out = texto;
    static const QString formula = QStringLiteral("=+-@\t\r");
    if (!eNumero && !out.isEmpty() && formula.contains(out.front()))
        out.prepend(u'\'');
    if (out.contains(separador) || out.contains(u'"') || out.contains(u'\n') ||
        out.contains(u'\r')) {
        out.replace(QStringLiteral("\""), QStringLiteral("\"\""));
        out = u'"' + out + u'"';
    }
    return out;
}

// XML 1.0 has no place for the control characters below a blank other than tab and line
// breaks: a text holding one (pasted into a name) loses it rather than making the file
// unreadable.
QString textoXml(QString texto) {
    texto.removeIf(
        [](QChar c) { return c.unicode() < 0x20 && c != u'\t' && c != u'\n' && c != u'\r'; });
    return texto;
}

void gravaCsv(Report& report, const std::vector<SheetColumn>& colunas, QIODevice& out,
              long long& linhas) {
    const QChar sep = csvSeparator();
    auto escreve = [&out](const QString& linha) {
        const QByteArray bytes = linha.toUtf8();
        if (out.write(bytes) != bytes.size())
            throw FalhaDeEscrita{};
    };
    // The byte order mark tells spreadsheets of every language that the file is UTF-8.
    escreve(QString(QChar(0xFEFF)));
    QStringList titulos;
    for (const SheetColumn& c : colunas)
        titulos << campoCsv(c.title, false, sep);
    escreve(titulos.join(sep) + QStringLiteral("\r\n"));
    linhas = report.forEachRow([&](const PaintContext& ctx) {
        QStringList campos;
        for (const SheetColumn& c : colunas)
            campos << campoCsv(c.data->text(ctx), numero(c.data->value(ctx)), sep);
        escreve(campos.join(sep) + QStringLiteral("\r\n"));
    });
}

// The content of the sheet: one table named after the report, the titles in the first row.
void gravaConteudo(Report& report, const std::vector<SheetColumn>& colunas, QIODevice& out,
                   long long& linhas) {
    QXmlStreamWriter xml(&out);
    xml.writeStartDocument();
    const QString office = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:office:1.0");
    const QString table = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:table:1.0");
    const QString text = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:text:1.0");
    xml.writeNamespace(office, QStringLiteral("office"));
    xml.writeNamespace(table, QStringLiteral("table"));
    xml.writeNamespace(text, QStringLiteral("text"));
    xml.writeStartElement(office, QStringLiteral("document-content"));
    xml.writeAttribute(office, QStringLiteral("version"), QStringLiteral("1.2"));
    xml.writeStartElement(office, QStringLiteral("body"));
    xml.writeStartElement(office, QStringLiteral("spreadsheet"));
    xml.writeStartElement(table, QStringLiteral("table"));
    // A sheet's name cannot hold []*?:/\ nor a quote at its ends.
    QString nome = textoXml(report.title).simplified();
    for (QChar c : QStringLiteral("[]*?:/\\'"))
        nome.replace(c, u' ');
    nome = nome.simplified();
    xml.writeAttribute(table, QStringLiteral("name"),
                       nome.isEmpty() ? QStringLiteral("Planilha") : nome.left(100));
    xml.writeEmptyElement(table, QStringLiteral("table-column"));
    xml.writeAttribute(table, QStringLiteral("number-columns-repeated"),
                       QString::number(std::max<std::size_t>(colunas.size(), 1)));

    auto celula = [&](const QVariant& valor, const QString& mostrado) {
        xml.writeStartElement(table, QStringLiteral("table-cell"));
        if (vazio(valor) && mostrado.isEmpty()) {
            xml.writeEndElement();
            return;
        }
        if (numero(valor)) {
            xml.writeAttribute(office, QStringLiteral("value-type"), QStringLiteral("float"));
            xml.writeAttribute(office, QStringLiteral("value"),
                               QString::number(valor.toDouble(), 'g', 17));
        } else if (data(valor)) {
            const QDateTime quando = valor.toDateTime();
            xml.writeAttribute(office, QStringLiteral("value-type"), QStringLiteral("date"));
            xml.writeAttribute(office, QStringLiteral("date-value"),
                               quando.time() == QTime(0, 0)
                                   ? quando.date().toString(Qt::ISODate)
                                   : quando.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")));
        } else {
            xml.writeAttribute(office, QStringLiteral("value-type"), QStringLiteral("string"));
        }
        xml.writeTextElement(text, QStringLiteral("p"), textoXml(mostrado));
        xml.writeEndElement();
    };

    xml.writeStartElement(table, QStringLiteral("table-row"));
    for (const SheetColumn& c : colunas)
        celula(c.title, c.title);
    xml.writeEndElement();
    linhas = report.forEachRow([&](const PaintContext& ctx) {
        xml.writeStartElement(table, QStringLiteral("table-row"));
        for (const SheetColumn& c : colunas)
            celula(c.data->value(ctx), c.data->text(ctx));
        xml.writeEndElement();
    });
    xml.writeEndDocument();
    if (xml.hasError())
        throw FalhaDeEscrita{};
}

const char kMimetype[] = "application/vnd.oasis.opendocument.spreadsheet";
const char kManifest[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<manifest:manifest "
    "xmlns:manifest=\"urn:oasis:names:tc:opendocument:xmlns:manifest:1.0\" "
    "manifest:version=\"1.2\">\n"
    " <manifest:file-entry manifest:full-path=\"/\" manifest:version=\"1.2\" "
    "manifest:media-type=\"application/vnd.oasis.opendocument.spreadsheet\"/>\n"
    " <manifest:file-entry manifest:full-path=\"content.xml\" "
    "manifest:media-type=\"text/xml\"/>\n"
    "</manifest:manifest>\n";

struct ZipCloser {
    void operator()(zip_t* z) const { zip_discard(z); }
};

// Adds a member from memory that libzip does not free (static text).
bool acrescenta(zip_t* z, const char* nome, const char* bytes, std::size_t tamanho, bool guardado) {
    zip_source_t* fonte = zip_source_buffer(z, bytes, tamanho, 0);
    if (!fonte)
        return false;
    const zip_int64_t indice = zip_file_add(z, nome, fonte, ZIP_FL_ENC_UTF_8);
    if (indice < 0) {
        zip_source_free(fonte);
        return false;
    }
    // The package's type is its first member, stored as it is, so that it can be read at a
    // fixed place without unpacking.
    return !guardado ||
           zip_set_file_compression(z, static_cast<zip_uint64_t>(indice), ZIP_CM_STORE, 0) == 0;
}

// The OpenDocument package: its type, its manifest and the content written beside the
// target first; the finished package then takes the target's name in one step.
void gravaOds(Report& report, const std::vector<SheetColumn>& colunas, const QString& fileName,
              long long& linhas) {
    const QFileInfo destino(fileName);
    QTemporaryFile conteudo(
        QDir(destino.absolutePath()).filePath(QStringLiteral(".conteudo-XXXXXX.xml")));
    if (!conteudo.open())
        falhaAoGravar(fileName);
    try {
        gravaConteudo(report, colunas, conteudo, linhas);
    } catch (const FalhaDeEscrita&) {
        falhaAoGravar(fileName);
    }
    if (!conteudo.flush())
        falhaAoGravar(fileName);

    QTemporaryFile pacote(
        QDir(destino.absolutePath()).filePath(QStringLiteral(".planilha-XXXXXX.ods")));
    if (!pacote.open())
        falhaAoGravar(fileName);
    pacote.close();
    const QByteArray caminho = QFile::encodeName(pacote.fileName());
    int erro = 0;
    std::unique_ptr<zip_t, ZipCloser> z(zip_open(caminho.constData(), ZIP_TRUNCATE, &erro));
    if (!z)
        falhaAoGravar(fileName);
    const QByteArray caminhoConteudo = QFile::encodeName(conteudo.fileName());
    zip_source_t* xml = zip_source_file(z.get(), caminhoConteudo.constData(), 0, -1);
    bool ok =
        acrescenta(z.get(), "mimetype", kMimetype, sizeof kMimetype - 1, true) &&
        acrescenta(z.get(), "META-INF/manifest.xml", kManifest, sizeof kManifest - 1, false) &&
        xml != nullptr;
    if (ok && zip_file_add(z.get(), "content.xml", xml, ZIP_FL_ENC_UTF_8) < 0) {
        zip_source_free(xml);
        ok = false;
    } else if (!ok && xml) {
        zip_source_free(xml);
    }
    if (!ok || zip_close(z.get()) != 0)
        falhaAoGravar(fileName);
    (void)z.release(); // closed
    // rename(2) replaces the target at once: a reader sees the old file or the new one.
    if (std::rename(caminho.constData(),
                    QFile::encodeName(destino.absoluteFilePath()).constData()) != 0)
        falhaAoGravar(fileName);
    pacote.setAutoRemove(false);
    // The package was made private like every temporary file; the spreadsheet gets the
    // permissions any new file of the user gets.
    const mode_t mascara = ::umask(0);
    ::umask(mascara);
    ::chmod(QFile::encodeName(destino.absoluteFilePath()).constData(), 0666 & ~mascara);
}

} // namespace

std::vector<SheetColumn> sheetColumns(const Report& report) {
    std::vector<SheetColumn> colunas;
    const Band* detalhe = report.band(BandKind::Detail);
    if (!detalhe)
        return colunas;
    const Band* cabecalho = report.band(BandKind::ColumnHeader);
    for (const auto& e : detalhe->elements()) {
        const auto* dado = dynamic_cast<const DataText*>(e.get());
        if (!dado || !dado->enabled)
            continue;
        SheetColumn c;
        c.data = dado;
        if (cabecalho)
            for (const auto& t : cabecalho->elements())
                if (const auto* l = dynamic_cast<const Label*>(t.get());
                    l && l->enabled && l->left == dado->left) {
                    c.title = l->caption;
                    break;
                }
        if (c.title.isEmpty())
            c.title = dado->fieldName;
        colunas.push_back(c);
    }
    std::stable_sort(
        colunas.begin(), colunas.end(),
        [](const SheetColumn& a, const SheetColumn& b) { return a.data->left < b.data->left; });
    return colunas;
}

QChar csvSeparator(const QLocale& locale) {
    return locale.decimalPoint() == QStringLiteral(",") ? u';' : u',';
}

SheetFormat sheetFormatOf(const QString& fileName) {
    return fileName.endsWith(QStringLiteral(".ods"), Qt::CaseInsensitive) ? SheetFormat::Ods
                                                                          : SheetFormat::Csv;
}

long long saveSpreadsheet(Report& report, const QString& fileName, SheetFormat format) {
    const std::vector<SheetColumn> colunas = sheetColumns(report);
    long long linhas = 0;
    if (QFileInfo(fileName).isDir())
        falhaAoGravar(fileName);
    if (format == SheetFormat::Ods) {
        gravaOds(report, colunas, fileName, linhas);
        return linhas;
    }
    QSaveFile arquivo(fileName);
    if (!arquivo.open(QIODevice::WriteOnly))
        falhaAoGravar(fileName);
    try {
        gravaCsv(report, colunas, arquivo, linhas);
    } catch (const FalhaDeEscrita&) {
        arquivo.cancelWriting();
        falhaAoGravar(fileName);
    }
    if (!arquivo.commit())
        falhaAoGravar(fileName);
    return linhas;
}

} // namespace report
