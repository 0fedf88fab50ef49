#pragma once
#include <QString>

// The names of the tables and of their columns, and of the lookup and calculated fields the
// record sets add over them: one definition each, used wherever a field is looked up by name.
// The statements keep their own text; these names are for the field objects.

namespace Titulos {
inline const QString TABLE = QStringLiteral("TITULOS");
inline const QString CODIGO = QStringLiteral("CODIGO");
inline const QString FORNECEDOR = QStringLiteral("FORNECEDOR");
inline const QString TIPO = QStringLiteral("TIPO");
inline const QString DATA = QStringLiteral("DATA");
inline const QString VALOR_PAGO = QStringLiteral("VALOR_PAGO");
inline const QString VALOR_RECEBIDO = QStringLiteral("VALOR_RECEBIDO");
inline const QString VALOR_INTEGRALIZADO = QStringLiteral("VALOR_INTEGRALIZADO");
inline const QString HISTORICO = QStringLiteral("HISTORICO");
inline const QString EFETIVADO = QStringLiteral("EFETIVADO");
inline const QString PAGO_PARCIAL = QStringLiteral("PAGO_PARCIAL");
inline const QString BANCO = QStringLiteral("BANCO");
inline const QString DATA_LIQUIDACAO = QStringLiteral("DATA_LIQUIDACAO");
// The standard entry ("Novo Mês") that produced the entry, and the month it was produced for
// (year * 100 + month); empty for every other entry. No record set carries them.
inline const QString ORIGEM_FIXO = QStringLiteral("ORIGEM_FIXO");
inline const QString ORIGEM_MES = QStringLiteral("ORIGEM_MES");
// Lookup and calculated fields of the ledger and the statement.
inline const QString LCK_FORNECEDOR = QStringLiteral("LCK_FORNECEDOR");
inline const QString LCK_TIPO = QStringLiteral("LCK_TIPO");
inline const QString LCK_BANCO = QStringLiteral("LCK_BANCO");
inline const QString MES = QStringLiteral("MES");
inline const QString ANO = QStringLiteral("ANO");
}  // namespace Titulos

// The standard entries share the entry's columns and add the instalment plan.
namespace TitulosFixos {
inline const QString TABLE = QStringLiteral("TITULOS_FIXOS");
using Titulos::BANCO;
using Titulos::CODIGO;
using Titulos::DATA;
using Titulos::EFETIVADO;
using Titulos::FORNECEDOR;
using Titulos::HISTORICO;
using Titulos::LCK_BANCO;
using Titulos::LCK_FORNECEDOR;
using Titulos::LCK_TIPO;
using Titulos::PAGO_PARCIAL;
using Titulos::TIPO;
using Titulos::VALOR_PAGO;
using Titulos::VALOR_RECEBIDO;
inline const QString PARCELAS = QStringLiteral("PARCELAS");
inline const QString PARCELA_ATUAL = QStringLiteral("PARCELA_ATUAL");
inline const QString calc_parcelatotal = QStringLiteral("calc_parcelatotal");
}  // namespace TitulosFixos

namespace Tipo {
inline const QString TABLE = QStringLiteral("TIPO");
inline const QString CODIGO = QStringLiteral("CODIGO");
inline const QString DESCRICAO = QStringLiteral("DESCRICAO");
inline const QString TESTE = QStringLiteral("TESTE");
}  // namespace Tipo

namespace Fornecedor {
inline const QString TABLE = QStringLiteral("FORNECEDOR");
inline const QString CODIGO = QStringLiteral("CODIGO");
inline const QString NOME = QStringLiteral("NOME");
inline const QString TELEFONE = QStringLiteral("TELEFONE");
inline const QString EMAIL = QStringLiteral("EMAIL");
inline const QString TAXA_JUROS = QStringLiteral("TAXA_JUROS");
inline const QString CNPJ_CPF = QStringLiteral("CNPJ_CPF");
}  // namespace Fornecedor

namespace Banco {
inline const QString TABLE = QStringLiteral("BANCO");
inline const QString CD_BANCO = QStringLiteral("CD_BANCO");
inline const QString BANCO = QStringLiteral("BANCO");
inline const QString AGENCIA = QStringLiteral("AGENCIA");
inline const QString NUMEROCONTA = QStringLiteral("NUMEROCONTA");
inline const QString LIMITE = QStringLiteral("LIMITE");
inline const QString DATAABERTURA = QStringLiteral("DATAABERTURA");
inline const QString SALDOINICIAL = QStringLiteral("SALDOINICIAL");
inline const QString CAIXA = QStringLiteral("CAIXA");
}  // namespace Banco

namespace Usuario {
inline const QString TABLE = QStringLiteral("USUARIO");
inline const QString CODIGO = QStringLiteral("CODIGO");
inline const QString NOME = QStringLiteral("NOME");
inline const QString TELEFONE = QStringLiteral("TELEFONE");
inline const QString EMAIL = QStringLiteral("EMAIL");
inline const QString SETOR = QStringLiteral("SETOR");
inline const QString SENHA = QStringLiteral("SENHA");
inline const QString ATIVAR_CONTROLE_USUARIO = QStringLiteral("ATIVAR_CONTROLE_USUARIO");
}  // namespace Usuario

// Reminders put off or silenced, one row per entry (`TITULO` = `TITULOS.CODIGO`).
namespace Lembrete {
inline const QString TABLE = QStringLiteral("LEMBRETE");
inline const QString TITULO = QStringLiteral("TITULO");
inline const QString ADIADO_ATE = QStringLiteral("ADIADO_ATE");
inline const QString SILENCIADO = QStringLiteral("SILENCIADO");
inline const QString VENC_VISTO = QStringLiteral("VENC_VISTO");
inline const QString VALOR_VISTO = QStringLiteral("VALOR_VISTO");
inline const QString ALTERADO_EM = QStringLiteral("ALTERADO_EM");
}  // namespace Lembrete

// The open entries with something left to pay or receive, counted and summed in cents by month
// of their due date (`MES` = year * 100 + month) and kind (`RECEBER` "S" to receive, "N" to
// pay). A trigger on TITULOS adds a row for every change; the reminders' check sums them and
// now and then folds them into one row per month and kind.
namespace AbertosMes {
inline const QString TABLE = QStringLiteral("ABERTOS_MES");
inline const QString MES = QStringLiteral("MES");
inline const QString RECEBER = QStringLiteral("RECEBER");
inline const QString QUANTIDADE = QStringLiteral("QUANTIDADE");
inline const QString CENTAVOS = QStringLiteral("CENTAVOS");
}  // namespace AbertosMes

// The generator stepped by the triggers on TITULOS, FORNECEDOR and TIPO at every write: a result
// read from those tables stays true while it has not moved.
namespace Changes {
inline const QString GENERATOR = QStringLiteral("GEN_ENTRY_CHANGES");
}  // namespace Changes

// The undo journal: the last mass changes and deletes, newest first by `CODIGO`, each with the
// rows it changed (`DESFAZER_LINHA`, in the order written): the row's table, key column and key,
// and its image before (`ANTES`, empty when the action made the row) and the fingerprint of its
// image after (`DEPOIS`, empty when the action deleted it; journals written before the
// fingerprints hold the image itself).
namespace Desfazer {
inline const QString TABLE = QStringLiteral("DESFAZER");
inline const QString CODIGO = QStringLiteral("CODIGO");
inline const QString DESCRICAO = QStringLiteral("DESCRICAO");
inline const QString CONTA_LANCAMENTOS = QStringLiteral("CONTA_LANCAMENTOS");
inline const QString FEITO_EM = QStringLiteral("FEITO_EM");
}  // namespace Desfazer

namespace DesfazerLinha {
inline const QString TABLE = QStringLiteral("DESFAZER_LINHA");
inline const QString ACAO = QStringLiteral("ACAO");
inline const QString ORDEM = QStringLiteral("ORDEM");
inline const QString TABELA = QStringLiteral("TABELA");
inline const QString CAMPO_CHAVE = QStringLiteral("CAMPO_CHAVE");
inline const QString CHAVE = QStringLiteral("CHAVE");
inline const QString ANTES = QStringLiteral("ANTES");
inline const QString DEPOIS = QStringLiteral("DEPOIS");
}  // namespace DesfazerLinha

// The bank statement import: one row per file imported.
namespace ExtratoImportacao {
inline const QString TABLE = QStringLiteral("EXTRATO_IMPORTACAO");
inline const QString ID = QStringLiteral("ID");
inline const QString CD_BANCO = QStringLiteral("CD_BANCO");
inline const QString ARQUIVO = QStringLiteral("ARQUIVO");
inline const QString SHA256 = QStringLiteral("SHA256");
inline const QString FORMATO = QStringLiteral("FORMATO");
inline const QString CODIFICACAO = QStringLiteral("CODIFICACAO");
inline const QString DT_INICIO = QStringLiteral("DT_INICIO");
inline const QString DT_FIM = QStringLiteral("DT_FIM");
inline const QString SALDO_BANCO = QStringLiteral("SALDO_BANCO");
inline const QString DT_SALDO = QStringLiteral("DT_SALDO");
inline const QString IMPORTADO_EM = QStringLiteral("IMPORTADO_EM");
}  // namespace ExtratoImportacao

// One row per imported line, with what it did to the entries it touched.
namespace ExtratoLinha {
inline const QString TABLE = QStringLiteral("EXTRATO_LINHA");
inline const QString ID = QStringLiteral("ID");
inline const QString IMPORTACAO = QStringLiteral("IMPORTACAO");
inline const QString CD_BANCO = QStringLiteral("CD_BANCO");
inline const QString CHAVE = QStringLiteral("CHAVE");
inline const QString FITID = QStringLiteral("FITID");
inline const QString DATA = QStringLiteral("DATA");
inline const QString VALOR_CENTAVOS = QStringLiteral("VALOR_CENTAVOS");
inline const QString TRNTYPE = QStringLiteral("TRNTYPE");
inline const QString TEXTO = QStringLiteral("TEXTO");
inline const QString SITUACAO = QStringLiteral("SITUACAO");
inline const QString TITULO = QStringLiteral("TITULO");
inline const QString TITULO_EXTRA = QStringLiteral("TITULO_EXTRA");
inline const QString ANTES_EFETIVADO = QStringLiteral("ANTES_EFETIVADO");
inline const QString ANTES_INTEGRALIZADO = QStringLiteral("ANTES_INTEGRALIZADO");
inline const QString ANTES_BANCO = QStringLiteral("ANTES_BANCO");
inline const QString ANTES_VALOR = QStringLiteral("ANTES_VALOR");
inline const QString ANTES_HISTORICO = QStringLiteral("ANTES_HISTORICO");
inline const QString ANTES_LIQUIDACAO = QStringLiteral("ANTES_LIQUIDACAO");
inline const QString DEPOIS_ASSINATURA = QStringLiteral("DEPOIS_ASSINATURA");
}  // namespace ExtratoLinha

// The account a bank file's ids were confirmed to be.
namespace ContaExtrato {
inline const QString TABLE = QStringLiteral("CONTA_EXTRATO");
inline const QString BANKID = QStringLiteral("BANKID");
inline const QString BRANCHID = QStringLiteral("BRANCHID");
inline const QString ACCTID = QStringLiteral("ACCTID");
inline const QString CD_BANCO = QStringLiteral("CD_BANCO");
}  // namespace ContaExtrato

// Bank texts linked to a counterparty before, and how often.
namespace RegraTexto {
inline const QString TABLE = QStringLiteral("REGRA_TEXTO");
inline const QString TEXTO_NORMAL = QStringLiteral("TEXTO_NORMAL");
inline const QString FORNECEDOR = QStringLiteral("FORNECEDOR");
inline const QString TIPO = QStringLiteral("TIPO");
inline const QString VEZES = QStringLiteral("VEZES");
}  // namespace RegraTexto

// The column mapping of an account's CSV files, with the header it was made for.
namespace ExtratoPerfilCsv {
inline const QString TABLE = QStringLiteral("EXTRATO_PERFIL_CSV");
inline const QString CD_BANCO = QStringLiteral("CD_BANCO");
inline const QString CABECALHO = QStringLiteral("CABECALHO");
inline const QString MAPEAMENTO = QStringLiteral("MAPEAMENTO");
inline const QString USADO_EM = QStringLiteral("USADO_EM");
}  // namespace ExtratoPerfilCsv

// The columns of the month's balance by entry type (`ibsaldo`).
namespace Saldo {
inline const QString TIPO = QStringLiteral("TIPO");
inline const QString DESCRICAO = QStringLiteral("DESCRICAO");
inline const QString VALOR = QStringLiteral("VALOR");
inline const QString INTEGRALIZADO = QStringLiteral("INTEGRALIZADO");
inline const QString SALDO = QStringLiteral("SALDO");
}  // namespace Saldo

// The columns of the pivot analysis' source (`ibcompara`).
namespace Compara {
inline const QString ANO = QStringLiteral("ANO");
inline const QString MES = QStringLiteral("MES");
inline const QString CONTA = QStringLiteral("CONTA");
inline const QString NOME = QStringLiteral("NOME");
inline const QString SOMA = QStringLiteral("SOMA");
}  // namespace Compara

// The columns of the chart totals per counterparty (`IBpgarGrafico`), named by the statement
// built for each chart.
namespace PgarGrafico {
inline const QString NOME = QStringLiteral("NOME");
inline const QString VALOR = QStringLiteral("VALOR");
}  // namespace PgarGrafico

// The columns of the status summary (`IbExecuta_sql`): its statement gives them no names, so they
// are read by position under these.
namespace ExecutaSql {
inline const QString F_1 = QStringLiteral("F_1");
inline const QString SUM = QStringLiteral("SUM");
}  // namespace ExecutaSql
