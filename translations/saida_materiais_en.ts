<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_GB" sourcelanguage="pt_BR">
<context>
    <name>TF_Erro</name>
    <message>
        <source>A gravação anterior, que não pôde ser verificada quando a conexão com o banco de dados foi perdida, foi concluída e não foi enviada novamente; o registro está gravado como está agora.</source>
        <translation>The earlier save, which could not be verified when the connection to the database was lost, was completed and was not sent again; the record is saved as it is now.</translation>
    </message>
    <message>
        <source>A conexão com o banco de dados foi perdida enquanto a gravação era confirmada, e não foi possível verificar se ela foi concluída. Confira a requisição antes de repetir a gravação: ao repetir, o módulo verifica primeiro se a gravação anterior foi concluída e nunca a grava duas vezes; enquanto isso não puder ser verificado, nada é gravado. Se a gravação não consta da requisição, saia sem gravar e digite os dados novamente.</source>
        <translation>The connection to the database was lost while the save was being confirmed, and it could not be verified whether the save was completed. Check the requisition before repeating the save: when it is repeated, the module first verifies whether the earlier save was completed and never saves it twice; while that cannot be verified, nothing is saved. If the save is not in the requisition, leave without saving and enter the data again.</translation>
    </message>
    <message>
        <source>A conexão com o banco de dados foi perdida enquanto a gravação era confirmada, mas o banco de dados confirmou que ela foi concluída: os dados estão gravados. O módulo se conectou novamente ao banco de dados.</source>
        <translation>The connection to the database was lost while the save was being confirmed, but the database confirmed that the save was completed: the data is saved. The module connected to the database again.</translation>
    </message>
    <message>
        <source>Mensagem</source>
        <translation>Message</translation>
    </message>
    <message>
        <source>&amp;OK</source>
        <translation>&amp;OK</translation>
    </message>
    <message>
        <source>O registro está em uso por outro usuário e não pôde ser gravado agora. A operação não foi concluída e nada dela foi gravado. Aguarde um momento e repita a operação.</source>
        <translation>The record is in use by another user and could not be saved now. The operation was not completed and nothing of it was saved. Wait a moment and repeat the operation.</translation>
    </message>
    <message>
        <source>A conexão com o banco de dados foi perdida. A operação em andamento não foi concluída: o banco de dados desfaz o que ela não chegou a confirmar. Confira os dados e repita a operação; o módulo se conecta novamente ao banco de dados.</source>
        <translation>The connection to the database was lost. The operation in progress was not completed: the database undoes whatever it had not yet confirmed. Check the data and repeat the operation; the module connects to the database again.</translation>
    </message>
    <message>
        <source>Não há espaço livre no disco do banco de dados. A operação não foi concluída e nada dela foi gravado. Libere espaço no disco e repita a operação.</source>
        <translation>There is no free space left on the database's disk. The operation was not completed and nothing of it was saved. Free space on the disk and repeat the operation.</translation>
    </message>
    <message>
        <source>O banco de dados não pode ser gravado: o arquivo ou a pasta em que ele está é somente leitura. A operação não foi concluída e nada dela foi gravado. Peça ao responsável pelo sistema o direito de gravar no arquivo e na pasta.</source>
        <translation>The database cannot be written: the file or the folder it is in is read-only. The operation was not completed and nothing of it was saved. Ask the system administrator for the right to write to the file and the folder.</translation>
    </message>
    <message>
        <source>O arquivo do banco de dados está danificado. A operação não foi concluída e nada dela foi gravado; o módulo não grava mais nada nesse arquivo. Feche o módulo e peça ao responsável pelo sistema que recupere o banco de dados de uma cópia de segurança.</source>
        <translation>The database file is damaged. The operation was not completed and nothing of it was saved; the module writes nothing more to that file. Close the module and ask the system administrator to restore the database from a backup.</translation>
    </message>
    <message>
        <source>Outro programa removeu ou substituiu os arquivos de trabalho do banco de dados. A operação não foi concluída e nada dela foi gravado. Feche o módulo e abra-o novamente para continuar.</source>
        <translation>Another program removed or replaced the database's working files. The operation was not completed and nothing of it was saved. Close the module and open it again to go on.</translation>
    </message>
    <message>
        <source>Não foi possível abrir os arquivos do banco de dados. A operação não foi concluída e nada dela foi gravado. Confira se o arquivo e a pasta em que ele está existem e podem ser gravados.</source>
        <translation>The database's files could not be opened. The operation was not completed and nothing of it was saved. Check that the file and the folder it is in exist and can be written.</translation>
    </message>
    <message>
        <source>O disco do banco de dados falhou ao ler ou gravar. A operação não foi concluída e nada dela foi gravado. Verifique o disco e repita a operação.</source>
        <translation>The database's disk failed to read or write. The operation was not completed and nothing of it was saved. Check the disk and repeat the operation.</translation>
    </message>
    <message>
        <source>Copiar informações técnicas</source>
        <translation>Copy technical information</translation>
    </message>
    <message>
        <source>Fechar</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>Operação não permitida: o usuário atual não tem permissão na empresa desta requisição ou do almoxarifado.</source>
        <translation>Operation not allowed: the current user has no permission in the company of this requisition or of the warehouse.</translation>
    </message>
    <message>
        <source>Operação não permitida: o usuário atual não tem permissão para incluir registros.</source>
        <translation>Operation not allowed: the current user has no permission to insert records.</translation>
    </message>
    <message>
        <source>Operação não permitida: o usuário atual não tem permissão para alterar registros.</source>
        <translation>Operation not allowed: the current user has no permission to change records.</translation>
    </message>
    <message>
        <source>Operação não permitida: o usuário atual não tem permissão para excluir registros.</source>
        <translation>Operation not allowed: the current user has no permission to delete records.</translation>
    </message>
    <message>
        <source>Operação não permitida. O usuário atual não possui permissão de requisitar este produto !</source>
        <translation>Operation not allowed. The current user may not requisition this product!</translation>
    </message>
    <message>
        <source>Não é possível realizar esta operação com um material bloqueado !</source>
        <translation>This operation is not possible with a blocked material!</translation>
    </message>
    <message>
        <source>Operação não permitida: uma requisição atendida não volta a ser não atendida.</source>
        <translation>Operation not allowed: a served requisition cannot become unserved again.</translation>
    </message>
    <message>
        <source>A quantidade não pode ser convertida para a unidade do material: a unidade informada não é a do material nem tem conversão para ela.</source>
        <translation>The quantity cannot be converted to the material's unit: the unit given is not the material's and has no conversion to it.</translation>
    </message>
</context>
<context>
    <name>TF_ProcessarContabilizacaoInconsistencia</name>
    <message>
        <source>Relação Inconsistências Contabilização</source>
        <translation>Accounting Posting Inconsistencies</translation>
    </message>
    <message>
        <source>Empresa:</source>
        <translation>Company:</translation>
    </message>
    <message>
        <source>Período:</source>
        <translation>Period:</translation>
    </message>
    <message>
        <source>Emissão:</source>
        <translation>Issued:</translation>
    </message>
    <message>
        <source>Pag.:</source>
        <translation>Page:</translation>
    </message>
    <message>
        <source>Inconsistências Contábeis</source>
        <translation>Accounting Inconsistencies</translation>
    </message>
    <message>
        <source>&amp;Imprime</source>
        <translation>&amp;Print</translation>
    </message>
    <message>
        <source>Imprimir o relatório</source>
        <translation>Print the report</translation>
    </message>
    <message>
        <source>Empresa</source>
        <translation>Company</translation>
    </message>
    <message>
        <source>Data</source>
        <translation>Date</translation>
    </message>
    <message>
        <source>Chave</source>
        <translation>Key</translation>
    </message>
    <message>
        <source>Espécie</source>
        <translation>Kind</translation>
    </message>
    <message>
        <source>Documento</source>
        <translation>Document</translation>
    </message>
    <message>
        <source>Descrição</source>
        <translation>Description</translation>
    </message>
    <message>
        <source>Total:</source>
        <translation>Total:</translation>
    </message>
</context>
<context>
    <name>saida_materiais</name>
    <message>
        <source>Data/hora do servidor é muito diferente do computador local.</source>
        <translation>The server's date/time is very different from the local computer's.</translation>
    </message>
    <message>
        <source>A data %1 está fora do intervalo de datas que o sistema trata (de %2 a %3).</source>
        <translation>The date %1 is outside the range of dates the system handles (%2 to %3).</translation>
    </message>
    <message>
        <source>Acerte o relógio do servidor de banco de dados.</source>
        <translation>Set the database server's clock right.</translation>
    </message>
    <message>
        <source>A janela &quot;Saída de Materiais&quot; não faz parte desta instalação do módulo.</source>
        <translation>The &quot;Material Issue&quot; window is not part of this installation of the module.</translation>
    </message>
</context>
<context>
    <name>TF_EntryGrid2</name>
    <message>
        <source>Verifique se o CRITÉRIO DE SELEÇÃO não possui erros.</source>
        <translation>Check the SELECTION CRITERIA for errors.</translation>
    </message>
    <message>
        <source>Erro no filtro!</source>
        <translation>Error in the filter!</translation>
    </message>
    <message>
        <source>&amp;Novo</source>
        <translation>&amp;New</translation>
    </message>
    <message>
        <source>Cria um novo registro</source>
        <translation>Creates a new record</translation>
    </message>
    <message>
        <source>&amp;Altera</source>
        <translation>&amp;Change</translation>
    </message>
    <message>
        <source>&amp;Visualiza</source>
        <translation>&amp;View</translation>
    </message>
    <message>
        <source>Altera o registro corrente</source>
        <translation>Changes the current record</translation>
    </message>
    <message>
        <source>&amp;Exclui</source>
        <translation>&amp;Delete</translation>
    </message>
    <message>
        <source>Exclui o registro corrente</source>
        <translation>Deletes the current record</translation>
    </message>
    <message>
        <source>&amp;Filtro</source>
        <translation>&amp;Filter</translation>
    </message>
    <message>
        <source>Filtra os dados</source>
        <translation>Filters the data</translation>
    </message>
    <message>
        <source>&amp;Imprime</source>
        <translation>&amp;Print</translation>
    </message>
    <message>
        <source>Imprime relatório de conferência</source>
        <translation>Prints a checking report</translation>
    </message>
    <message>
        <source>&amp;Sair</source>
        <translation>E&amp;xit</translation>
    </message>
    <message>
        <source>Fechar a tela</source>
        <translation>Close the screen</translation>
    </message>
    <message>
        <source>Listagem </source>
        <translation>Listing </translation>
    </message>
    <message>
        <source>Permissões</source>
        <translation>Permissions</translation>
    </message>
</context>
<context>
    <name>TF_Requisicao_Material_Novo</name>
    <message>
        <source>Saída de Materiais</source>
        <translation>Material Issue</translation>
    </message>
    <message>
        <source>Busca requisições solicitadas (F5)</source>
        <translation>Searches the requested requisitions (F5)</translation>
    </message>
    <message>
        <source>Situação</source>
        <translation>Status</translation>
    </message>
    <message>
        <source>Atendidas</source>
        <translation>Served</translation>
    </message>
    <message>
        <source>Não Atendidas</source>
        <translation>Not Served</translation>
    </message>
    <message>
        <source>E&amp;mpresa</source>
        <translation>Co&amp;mpany</translation>
    </message>
    <message>
        <source>Ano</source>
        <translation>Year</translation>
    </message>
    <message>
        <source>Requisição</source>
        <translation>Requisition</translation>
    </message>
    <message>
        <source>Documento</source>
        <translation>Document</translation>
    </message>
    <message>
        <source>Data</source>
        <translation>Date</translation>
    </message>
    <message>
        <source>Observações</source>
        <translation>Remarks</translation>
    </message>
    <message>
        <source>Solicitante</source>
        <translation>Requester</translation>
    </message>
    <message>
        <source>Movimentação</source>
        <translation>Movement</translation>
    </message>
    <message>
        <source>Descrição</source>
        <translation>Description</translation>
    </message>
    <message>
        <source>Origem</source>
        <translation>Origin</translation>
    </message>
    <message>
        <source>Atenção!</source>
        <translation>Attention!</translation>
    </message>
    <message>
        <source>Atenção</source>
        <translation>Attention</translation>
    </message>
    <message>
        <source>Nenhuma empresa disponível para este usuário: não é possível incluir uma requisição.</source>
        <translation>No company is available to this user: a requisition cannot be added.</translation>
    </message>
    <message>
        <source>Atenção! Não é possivel excluir uma requisição que foi feita de forma automática</source>
        <translation>Attention! A requisition that was made automatically cannot be deleted</translation>
    </message>
    <message>
        <source>O campo data deve ser preenchido!</source>
        <translation>The date field must be filled in!</translation>
    </message>
    <message>
        <source>O campo solicitante deve ser preenchido!</source>
        <translation>The requester field must be filled in!</translation>
    </message>
    <message>
        <source>O número %1 já foi usado por outra requisição enquanto esta era digitada; ela foi gravada com o número %2.</source>
        <translation>Number %1 was taken by another requisition while this one was being entered; it was saved with number %2.</translation>
    </message>
    <message>
        <source>Não há número livre para a requisição: a sequência de números está atrás das requisições gravadas. Avise o administrador do sistema.</source>
        <translation>There is no free number for the requisition: the number sequence is behind the stored requisitions. Tell the system administrator.</translation>
    </message>
    <message>
        <source>Solicitante não cadastrado, por favor informe o solicitante novamente ! </source>
        <translation>Requester not registered, please enter the requester again! </translation>
    </message>
    <message>
        <source>O campo Movimentação deve ser preenchido!</source>
        <translation>The Movement field must be filled in!</translation>
    </message>
    <message>
        <source>Tipo Movimentação não cadastrada ! </source>
        <translation>Movement type not registered! </translation>
    </message>
    <message>
        <source>ATENÇÃO: Deve ser informada um tipo de movimentação de operação = &quot;Saída&quot; ! </source>
        <translation>ATTENTION: A movement type with operation = &quot;Issue&quot; must be given! </translation>
    </message>
    <message>
        <source>ATENÇÃO: Deve ser informada um tipo de movimentação com classificação = &quot;Requisição&quot; ! </source>
        <translation>ATTENTION: A movement type with classification = &quot;Requisition&quot; must be given! </translation>
    </message>
    <message>
        <source>ATENÇÃO: Deve ser informado o Documento Integração! </source>
        <translation>ATTENTION: The Integration Document must be given! </translation>
    </message>
    <message>
        <source>Ordem de Serviço não Informada!</source>
        <translation>Service Order not given!</translation>
    </message>
    <message>
        <source>Informe a Ordem de Serviço, ou escolha uma Movimentação que não exija esta informação!</source>
        <translation>Enter the Service Order, or choose a Movement that does not require it!</translation>
    </message>
    <message>
        <source>Ordem de Produção não Informada!</source>
        <translation>Production Order not given!</translation>
    </message>
    <message>
        <source>Informe a Ordem de Produção, ou escolha uma Movimentação que não exija esta informação!</source>
        <translation>Enter the Production Order, or choose a Movement that does not require it!</translation>
    </message>
    <message>
        <source>Ano da Requisição</source>
        <translation>Requisition Year</translation>
    </message>
    <message>
        <source>Número da Requisição</source>
        <translation>Requisition Number</translation>
    </message>
    <message>
        <source>Autorizante</source>
        <translation>Authorised by</translation>
    </message>
    <message>
        <source>Retirante</source>
        <translation>Collected by</translation>
    </message>
    <message>
        <source>Código do Solicitante (Requisição)</source>
        <translation>Requester Code (Requisition)</translation>
    </message>
    <message>
        <source>Atendida</source>
        <translation>Served</translation>
    </message>
    <message>
        <source>Código do Conhecimento de Transporte</source>
        <translation>Bill of Lading Code</translation>
    </message>
    <message>
        <source>Tipo de Requisição</source>
        <translation>Requisition Type</translation>
    </message>
    <message>
        <source>Uso Interno</source>
        <translation>Internal Use</translation>
    </message>
    <message>
        <source>Código do Solicitante</source>
        <translation>Requester Code</translation>
    </message>
    <message>
        <source>Tipo de Movimentação</source>
        <translation>Movement Type</translation>
    </message>
    <message>
        <source>Data da Alteração</source>
        <translation>Date Changed</translation>
    </message>
    <message>
        <source>Usuário da Alteração</source>
        <translation>Changed by</translation>
    </message>
    <message>
        <source>Empresa</source>
        <translation>Company</translation>
    </message>
    <message>
        <source>Sequencial da Ordem de Serviço</source>
        <translation>Service Order Sequence</translation>
    </message>
    <message>
        <source>Ordem de Produção</source>
        <translation>Production Order</translation>
    </message>
    <message>
        <source>Automática</source>
        <translation>Automatic</translation>
    </message>
    <message>
        <source>Documento de Integração</source>
        <translation>Integration Document</translation>
    </message>
    <message>
        <source>Descrição da Movimentação</source>
        <translation>Movement Description</translation>
    </message>
    <message>
        <source>Pede Ordem de Serviço</source>
        <translation>Asks for a Service Order</translation>
    </message>
    <message>
        <source>Pede Documento de Integração</source>
        <translation>Asks for an Integration Document</translation>
    </message>
    <message>
        <source>Tipo de Ordem de Serviço</source>
        <translation>Service Order Type</translation>
    </message>
    <message>
        <source>Pede Objeto de Custo</source>
        <translation>Asks for a Cost Object</translation>
    </message>
    <message>
        <source>O.S. de Manutenção Industrial</source>
        <translation>Industrial Maintenance Service Order</translation>
    </message>
    <message>
        <source>Descrição da O.S. de Manutenção Industrial</source>
        <translation>Industrial Maintenance Service Order Description</translation>
    </message>
    <message>
        <source>Equipamento da O.S. de Frotas</source>
        <translation>Fleet Service Order Equipment</translation>
    </message>
    <message>
        <source>Descrição da Ordem de Produção</source>
        <translation>Production Order Description</translation>
    </message>
    <message>
        <source>Pede Ordem de Produção</source>
        <translation>Asks for a Production Order</translation>
    </message>
    <message>
        <source>AUTOMÁTICO</source>
        <translation>AUTOMATIC</translation>
    </message>
    <message>
        <source>MANUAL</source>
        <translation>MANUAL</translation>
    </message>
</context>
<context>
    <name>ui::Dialogs</name>
    <message>
        <source>&amp;Sim</source>
        <translation>&amp;Yes</translation>
    </message>
    <message>
        <source>&amp;Não</source>
        <translation>&amp;No</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancelar</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>&amp;Abortar</source>
        <translation>&amp;Abort</translation>
    </message>
    <message>
        <source>&amp;Repetir</source>
        <translation>&amp;Retry</translation>
    </message>
    <message>
        <source>&amp;Ignorar</source>
        <translation>&amp;Ignore</translation>
    </message>
    <message>
        <source>&amp;Todos</source>
        <translation>&amp;All</translation>
    </message>
    <message>
        <source>Aviso</source>
        <translation>Warning</translation>
    </message>
    <message>
        <source>Erro</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>Informação</source>
        <translation>Information</translation>
    </message>
    <message>
        <source>Confirmação</source>
        <translation>Confirmation</translation>
    </message>
</context>
<context>
    <name>TF_DetailGrid2</name>
    <message>
        <source>&amp;Novo</source>
        <translation>&amp;New</translation>
    </message>
    <message>
        <source>Grava e insere um novo registro</source>
        <translation>Save and insert a new record</translation>
    </message>
    <message>
        <source>&amp;Grava</source>
        <translation>&amp;Save</translation>
    </message>
    <message>
        <source>Grava e fecha a tela</source>
        <translation>Save and close the screen</translation>
    </message>
    <message>
        <source>&amp;Sair</source>
        <translation>E&amp;xit</translation>
    </message>
    <message>
        <source>Fechar a tela</source>
        <translation>Close the screen</translation>
    </message>
    <message>
        <source>&amp;Adiciona</source>
        <translation>&amp;Add</translation>
    </message>
    <message>
        <source>&amp;Modifica</source>
        <translation>&amp;Modify</translation>
    </message>
    <message>
        <source>&amp;Exclui</source>
        <translation>&amp;Delete</translation>
    </message>
    <message>
        <source>Deseja excluir registro?</source>
        <translation>Delete the record?</translation>
    </message>
    <message>
        <source>Dados alterados. Deseja gravar o registro?</source>
        <translation>The data has changed. Save the record?</translation>
    </message>
</context>
<context>
    <name>TF_Requisicao_Material_Novo_Detalhe</name>
    <message>
        <source>O material %1 já consta da requisição %2/%3. Nada foi gravado; altere o item existente ou informe outro material.</source>
        <translation>Material %1 is already on requisition %2/%3. Nothing was saved; change the existing item or enter another material.</translation>
    </message>
    <message>
        <source>Detalhe da Saída de Material</source>
        <translation>Material Issue Detail</translation>
    </message>
    <message>
        <source>&amp;Imprime</source>
        <translation>&amp;Print</translation>
    </message>
    <message>
        <source>Imprime Documento</source>
        <translation>Print the document</translation>
    </message>
    <message>
        <source>Data</source>
        <translation>Date</translation>
    </message>
    <message>
        <source>Requisição</source>
        <translation>Requisition</translation>
    </message>
    <message>
        <source>Solicitante</source>
        <translation>Requester</translation>
    </message>
    <message>
        <source>Documento</source>
        <translation>Document</translation>
    </message>
    <message>
        <source>Observações</source>
        <translation>Remarks</translation>
    </message>
    <message>
        <source>Movimentação</source>
        <translation>Movement</translation>
    </message>
    <message>
        <source>Ordem Serviço (Frotas)</source>
        <translation>Service Order (Fleet)</translation>
    </message>
    <message>
        <source>Ordem Serviço (Man. Ind.)</source>
        <translation>Service Order (Ind. Maint.)</translation>
    </message>
    <message>
        <source>Ordem de Produção</source>
        <translation>Production Order</translation>
    </message>
    <message>
        <source>Documento Integração</source>
        <translation>Integration Document</translation>
    </message>
    <message>
        <source>&amp;Adiciona</source>
        <translation>&amp;Add</translation>
    </message>
    <message>
        <source>Es&amp;toque</source>
        <translation>S&amp;tock</translation>
    </message>
    <message>
        <source>&amp;Modifica</source>
        <translation>&amp;Modify</translation>
    </message>
    <message>
        <source>&amp;Exclui</source>
        <translation>&amp;Delete</translation>
    </message>
    <message>
        <source>Material</source>
        <translation>Material</translation>
    </message>
    <message>
        <source>Nome</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>Quantidade</source>
        <translation>Quantity</translation>
    </message>
    <message>
        <source>Und</source>
        <translation>Unit</translation>
    </message>
    <message>
        <source>Almoxarifado</source>
        <translation>Warehouse</translation>
    </message>
    <message>
        <source>Endereço</source>
        <translation>Location</translation>
    </message>
    <message>
        <source>Objeto Custo</source>
        <translation>Cost Object</translation>
    </message>
    <message>
        <source>Empenho</source>
        <translation>Commitment</translation>
    </message>
    <message>
        <source>Conta Contábil</source>
        <translation>Ledger Account</translation>
    </message>
    <message>
        <source>Quantidade Principal</source>
        <translation>Main Quantity</translation>
    </message>
    <message>
        <source>Valor</source>
        <translation>Value</translation>
    </message>
    <message>
        <source>Valor Total</source>
        <translation>Total Value</translation>
    </message>
    <message>
        <source>Atenção! Quantidade não informada!</source>
        <translation>Attention! Quantity not entered!</translation>
    </message>
    <message>
        <source>Unidade medida inválida para o material informado !</source>
        <translation>Unit of measure not valid for the material entered!</translation>
    </message>
    <message>
        <source>É obrigatório a escolha de um bem.!</source>
        <translation>An asset must be chosen!</translation>
    </message>
    <message>
        <source>É obrigatório a escolha um Material.!</source>
        <translation>A material must be chosen!</translation>
    </message>
    <message>
        <source>Operação não permitida. O usuário atual não possui permissão de requisitar este produto !</source>
        <translation>Operation not allowed. The current user may not requisition this product!</translation>
    </message>
    <message>
        <source>Empenho inválido !</source>
        <translation>Invalid commitment!</translation>
    </message>
    <message>
        <source>Empenho inválido para o material e objeto de custo informado !</source>
        <translation>Commitment not valid for the material and cost object entered!</translation>
    </message>
    <message>
        <source>Objeto de Custo não permitido para esta Conta Contábil! Verificar Tabela de Rateio! </source>
        <translation>Cost object not allowed for this ledger account! Check the apportionment table! </translation>
    </message>
    <message>
        <source>Atenção! Para este tipo de movimentação escolhida, é obrigatório informar o Objeto de Custo!</source>
        <translation>Attention! The chosen movement type requires a cost object!</translation>
    </message>
    <message>
        <source>Conta Contábil inválida, não pertencente á empresa ou não visível no Módulo Financeiro! É necessário configurá-la no cadastro de Plano de Contas! </source>
        <translation>Ledger account not valid, not of the company or not visible in the Finance module! Set it up in the chart of accounts! </translation>
    </message>
    <message>
        <source>Não é possível realizar esta operação com um material bloqueado !</source>
        <translation>This operation is not possible with a blocked material!</translation>
    </message>
    <message>
        <source>Código do Material inválido! </source>
        <translation>Invalid material code! </translation>
    </message>
    <message>
        <source>ATENÇÃO: O almoxarifado informado não está cadastrado para este material, verifique o cadastro de Materiais. !</source>
        <translation>ATTENTION: the warehouse entered is not registered for this material, check the materials register!</translation>
    </message>
    <message>
        <source>Quantidade de estoque insuficiente! (Saldo Estoque: %1; Reservado: %2; Disponível: %3)</source>
        <translation>Not enough stock! (Stock balance: %1; Reserved: %2; Available: %3)</translation>
    </message>
    <message>
        <source>O material %1 já consta da requisição %2/%3: outro usuário pode tê-lo incluído enquanto este item era digitado. Nada foi gravado; altere o item existente ou informe outro material.</source>
        <translation>Material %1 is already on requisition %2/%3: another user may have added it while this item was being typed. Nothing was saved; change the existing item or enter another material.</translation>
    </message>
    <message>
        <source>Não existe Material a ser excluido!</source>
        <translation>There is no material to delete!</translation>
    </message>
    <message>
        <source>Operação não permitida. O usuário atual não possui permissão de modificar este produto !</source>
        <translation>Operation not allowed. The current user may not modify this product!</translation>
    </message>
    <message>
        <source>Operação não permitida. O usuário atual não possui permissão de excluir este produto !</source>
        <translation>Operation not allowed. The current user may not delete this product!</translation>
    </message>
</context>
<context>
    <name>TF_Item_Requisicao_Novo</name>
    <message>
        <source>O valor %1 não cabe no campo %2: o maior valor possível é %3.</source>
        <translation>The value %1 does not fit the field %2: the largest possible value is %3.</translation>
    </message>
    <message>
        <source>Item da Saída</source>
        <translation>Issue Item</translation>
    </message>
    <message>
        <source>Material</source>
        <translation>Material</translation>
    </message>
    <message>
        <source>Almoxarifado</source>
        <translation>Warehouse</translation>
    </message>
    <message>
        <source>Quantidade</source>
        <translation>Quantity</translation>
    </message>
    <message>
        <source>Unid.</source>
        <translation>Unit</translation>
    </message>
    <message>
        <source>Grava e insere um novo registro</source>
        <translation>Saves and inserts a new record</translation>
    </message>
    <message>
        <source>Endereço</source>
        <translation>Location</translation>
    </message>
    <message>
        <source>Bem</source>
        <translation>Asset</translation>
    </message>
    <message>
        <source>Conta Contábil</source>
        <translation>Ledger Account</translation>
    </message>
    <message>
        <source>Empenho</source>
        <translation>Commitment</translation>
    </message>
    <message>
        <source>Objeto Custo</source>
        <translation>Cost Object</translation>
    </message>
    <message>
        <source>Quantidade Principal</source>
        <translation>Main Quantity</translation>
    </message>
    <message>
        <source>Valor</source>
        <translation>Value</translation>
    </message>
    <message>
        <source>Posição de Estoque</source>
        <translation>Stock Position</translation>
    </message>
    <message>
        <source>Estoque Físico</source>
        <translation>Physical Stock</translation>
    </message>
    <message>
        <source>Reservado</source>
        <translation>Reserved</translation>
    </message>
    <message>
        <source>Disponível</source>
        <translation>Available</translation>
    </message>
    <message>
        <source>&quot;Digite Material e Almoxarifado</source>
        <translation>&quot;Type Material and Warehouse</translation>
    </message>
    <message>
        <source>para exibir estas informações&quot;</source>
        <translation>to show this information&quot;</translation>
    </message>
    <message>
        <source>O parâmetro plano_contas_unificado da configuração não é um número válido.</source>
        <translation>The configuration setting plano_contas_unificado is not a valid number.</translation>
    </message>
    <message>
        <source>Este material não possui almoxarifado cadastrado para a empresa %1!</source>
        <translation>This material has no warehouse registered for company %1!</translation>
    </message>
    <message>
        <source>Este material não possui almoxarifado cadastrado!</source>
        <translation>This material has no warehouse registered!</translation>
    </message>
    <message>
        <source>Informe o código do material!</source>
        <translation>Enter the material code!</translation>
    </message>
    <message>
        <source>Atenção</source>
        <translation>Attention</translation>
    </message>
    <message>
        <source>Almoxarifado não cadastrado ou não pertence ao material informado. Verifique o Cadastro de Materiais.</source>
        <translation>Warehouse not registered or not holding the material entered. Check the Material Register.</translation>
    </message>
    <message>
        <source>ATENÇÃO: O almoxarifado %1 não pertence a empresa %2, ou não pertence ao material %3! Por favor, verifique! </source>
        <translation>ATTENTION: Warehouse %1 does not belong to company %2, or does not hold material %3! Please check! </translation>
    </message>
    <message>
        <source>Operação não permitida! Almoxarifado %1 desativado para o Material %2! Verifique o cadastro de Materiais!</source>
        <translation>Operation not allowed! Warehouse %1 is deactivated for Material %2! Check the Material Register!</translation>
    </message>
    <message>
        <source>Não é possível realizar esta operação com um Material Bloqueado</source>
        <translation>This operation is not possible with a Blocked Material</translation>
    </message>
    <message>
        <source>Material Bloqueado</source>
        <translation>Blocked Material</translation>
    </message>
    <message>
        <source>Operação não permitida. O usuário atual não possui permissão de requisitar este produto !</source>
        <translation>Operation not allowed. The current user may not requisition this product!</translation>
    </message>
    <message>
        <source>Empenho Desativado!!</source>
        <translation>Commitment deactivated!!</translation>
    </message>
    <message>
        <source> não cadastrado ou não permitido para o usuário!</source>
        <translation> not registered or not allowed for the user!</translation>
    </message>
    <message>
        <source>Objeto de Custo não localizado ou não Ativo no Cadastro de Funcionário &quot;Objetos de Custo&quot;</source>
        <translation>Cost object not found or not active in the employee register &quot;Cost objects&quot;</translation>
    </message>
    <message>
        <source>Objeto de Custo não localizado ou não Ativo Grupo Objeto Empenho Material</source>
        <translation>Cost object not found or not active in the material group, cost object and commitment table</translation>
    </message>
    <message>
        <source>ATENÇÃO: O Bem não foi localizado !</source>
        <translation>ATTENTION: the asset was not found!</translation>
    </message>
    <message>
        <source>ATENÇÃO: O Bem encontra-se Inativo no sistema. Verifique!</source>
        <translation>ATTENTION: the asset is inactive in the system. Check!</translation>
    </message>
</context>
<context>
    <name>ui::DBEdit</name>
    <message>
        <source>&apos;%1&apos; não é um número válido para o campo %2.</source>
        <translation>&apos;%1&apos; is not a valid number for the field %2.</translation>
    </message>
    <message>
        <source>&apos;%1&apos; não é um número inteiro válido para o campo %2.</source>
        <translation>&apos;%1&apos; is not a valid whole number for the field %2.</translation>
    </message>
</context>
<context>
    <name>db::Field</name>
    <message>
        <source>&apos;%1&apos; não é um número válido para o campo %2.</source>
        <translation>&apos;%1&apos; is not a valid number for the field %2.</translation>
    </message>
    <message>
        <source>&apos;%1&apos; não é um número inteiro válido para o campo %2.</source>
        <translation>&apos;%1&apos; is not a valid whole number for the field %2.</translation>
    </message>
    <message>
        <source>&apos;%1&apos; não é uma data válida para o campo %2.</source>
        <translation>&apos;%1&apos; is not a valid date for the field %2.</translation>
    </message>
</context>
<context>
    <name>TF_PesquisaGlobal</name>
    <message>
        <source>Pesquisa </source>
        <translation>Search </translation>
    </message>
    <message>
        <source>&amp;OK</source>
        <translation>&amp;OK</translation>
    </message>
    <message>
        <source>&amp;Cancela</source>
        <translation>&amp;Cancel</translation>
    </message>
    <message>
        <source>&amp;Tabela</source>
        <translation>&amp;Table</translation>
    </message>
    <message>
        <source>&amp;Pesquisar</source>
        <translation>&amp;Search</translation>
    </message>
    <message>
        <source>Modo de Pesquisa:</source>
        <translation>Search mode:</translation>
    </message>
    <message>
        <source>Conteúdo</source>
        <translation>Contains</translation>
    </message>
    <message>
        <source>Iniciado por</source>
        <translation>Starts with</translation>
    </message>
    <message>
        <source>Finalizado por</source>
        <translation>Ends with</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancela</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>&amp;Localizar</source>
        <translation>&amp;Find</translation>
    </message>
    <message>
        <source>Erro no filtro!</source>
        <translation>Error in the filter!</translation>
    </message>
</context>
<context>
    <name>search::ColumnSearchDialog</name>
    <message>
        <source>Pesquisa </source>
        <translation>Search </translation>
    </message>
    <message>
        <source>&amp;OK</source>
        <translation>&amp;OK</translation>
    </message>
    <message>
        <source>&amp;Cancela</source>
        <translation>&amp;Cancel</translation>
    </message>
    <message>
        <source>&amp;Tabela</source>
        <translation>&amp;Table</translation>
    </message>
    <message>
        <source>&amp;Campo</source>
        <translation>&amp;Field</translation>
    </message>
    <message>
        <source>Ope&amp;rador</source>
        <translation>Ope&amp;rator</translation>
    </message>
    <message>
        <source>&amp;Valor</source>
        <translation>&amp;Value</translation>
    </message>
    <message>
        <source>&amp;Maiúsculas</source>
        <translation>&amp;Upper case</translation>
    </message>
    <message>
        <source>Mi&amp;núsculas</source>
        <translation>Lo&amp;wer case</translation>
    </message>
    <message>
        <source>&amp;Idêntico</source>
        <translation>&amp;Exact</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancela</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Contendo</source>
        <translation>Contains</translation>
    </message>
    <message>
        <source>Iniciado</source>
        <translation>Starts with</translation>
    </message>
    <message>
        <source>Finalizado</source>
        <translation>Ends with</translation>
    </message>
</context>
<context>
    <name>TF_PesquisaGlobal2</name>
    <message>
        <source>&amp;Pesquisar</source>
        <translation>&amp;Search</translation>
    </message>
    <message>
        <source>&amp;Localizar</source>
        <translation>&amp;Find</translation>
    </message>
</context>
<context>
    <name>TF_PesquisaGlobal5</name>
    <message>
        <source>&amp;Localizar</source>
        <translation>&amp;Find</translation>
    </message>
    <message>
        <source>Localiza um registro</source>
        <translation>Finds a record</translation>
    </message>
    <message>
        <source>Localizar</source>
        <translation>Find</translation>
    </message>
</context>
<context>
    <name>TF_PesquisaGlobal5Report</name>
    <message>
        <source>Pesquisa </source>
        <translation>Search </translation>
    </message>
    <message>
        <source>&amp;OK</source>
        <translation>&amp;OK</translation>
    </message>
    <message>
        <source>&amp;Cancela</source>
        <translation>&amp;Cancel</translation>
    </message>
    <message>
        <source>&amp;Localizar</source>
        <translation>&amp;Find</translation>
    </message>
    <message>
        <source>Localiza um registro</source>
        <translation>Finds a record</translation>
    </message>
    <message>
        <source>&amp;Tabela</source>
        <translation>&amp;Table</translation>
    </message>
    <message>
        <source>&amp;Campo</source>
        <translation>&amp;Field</translation>
    </message>
    <message>
        <source>Ope&amp;rador</source>
        <translation>Ope&amp;rator</translation>
    </message>
    <message>
        <source>&amp;Valor</source>
        <translation>&amp;Value</translation>
    </message>
    <message>
        <source>&amp;Maiúsculas</source>
        <translation>&amp;Upper case</translation>
    </message>
    <message>
        <source>Mi&amp;núsculas</source>
        <translation>Lo&amp;wer case</translation>
    </message>
    <message>
        <source>&amp;Idêntico</source>
        <translation>&amp;Exact</translation>
    </message>
    <message>
        <source>Ativos</source>
        <translation>Active</translation>
    </message>
    <message>
        <source>Inativos</source>
        <translation>Inactive</translation>
    </message>
    <message>
        <source>Selecionar Todos</source>
        <translation>Select all</translation>
    </message>
    <message>
        <source>Desmarcar Todos</source>
        <translation>Clear all</translation>
    </message>
    <message>
        <source>Inverter Seleção</source>
        <translation>Invert selection</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancela</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Localizar</source>
        <translation>Find</translation>
    </message>
    <message>
        <source>Contendo</source>
        <translation>Contains</translation>
    </message>
    <message>
        <source>Iniciado</source>
        <translation>Starts with</translation>
    </message>
    <message>
        <source>Finalizado</source>
        <translation>Ends with</translation>
    </message>
    <message>
        <source>Informe uma das situações, &quot;Ativo&quot; ou &quot;Inativo&quot; !</source>
        <translation>Choose one of the states, &quot;Active&quot; or &quot;Inactive&quot;!</translation>
    </message>
</context>
<context>
    <name>TF_FiltroGlobal</name>
    <message>
        <source>Filtro</source>
        <translation>Filter</translation>
    </message>
    <message>
        <source>&amp;OK</source>
        <translation>&amp;OK</translation>
    </message>
    <message>
        <source>&amp;Cancela</source>
        <translation>&amp;Cancel</translation>
    </message>
    <message>
        <source>Critério de Seleção</source>
        <translation>Selection criteria</translation>
    </message>
    <message>
        <source>Campos disponíveis</source>
        <translation>Available fields</translation>
    </message>
    <message>
        <source>Critério</source>
        <translation>Criteria</translation>
    </message>
    <message>
        <source>&amp;Limpar</source>
        <translation>C&amp;lear</translation>
    </message>
    <message>
        <source>&amp;Restaurar</source>
        <translation>&amp;Restore</translation>
    </message>
    <message>
        <source>Operadores</source>
        <translation>Operators</translation>
    </message>
    <message>
        <source>Igual</source>
        <translation>Equal</translation>
    </message>
    <message>
        <source>Diferente</source>
        <translation>Not equal</translation>
    </message>
    <message>
        <source>Menor</source>
        <translation>Less</translation>
    </message>
    <message>
        <source>Maior</source>
        <translation>Greater</translation>
    </message>
    <message>
        <source>Menor ou Igual</source>
        <translation>Less or equal</translation>
    </message>
    <message>
        <source>Maior ou Igual</source>
        <translation>Greater or equal</translation>
    </message>
    <message>
        <source>Iniciado por</source>
        <translation>Starts with</translation>
    </message>
    <message>
        <source>Contendo</source>
        <translation>Contains</translation>
    </message>
    <message>
        <source>Finalizado por</source>
        <translation>Ends with</translation>
    </message>
    <message>
        <source>Período</source>
        <translation>Range</translation>
    </message>
    <message>
        <source>E</source>
        <translation>AND</translation>
    </message>
    <message>
        <source>OU</source>
        <translation>OR</translation>
    </message>
    <message>
        <source>Abre Parênteses</source>
        <translation>Open parenthesis</translation>
    </message>
    <message>
        <source>Fecha Parênteses</source>
        <translation>Close parenthesis</translation>
    </message>
    <message>
        <source>Classificação</source>
        <translation>Sort order</translation>
    </message>
    <message>
        <source>Classificar por</source>
        <translation>Sort by</translation>
    </message>
    <message>
        <source>&amp;Adiciona &gt;&gt;</source>
        <translation>&amp;Add &gt;&gt;</translation>
    </message>
    <message>
        <source>&lt;&lt; &amp;Remove</source>
        <translation>&lt;&lt; &amp;Remove</translation>
    </message>
    <message>
        <source>Decrescente</source>
        <translation>Descending</translation>
    </message>
    <message>
        <source>Valor igual a</source>
        <translation>Value equal to</translation>
    </message>
    <message>
        <source>Diferente de</source>
        <translation>Not equal to</translation>
    </message>
    <message>
        <source>Menor que</source>
        <translation>Less than</translation>
    </message>
    <message>
        <source>Maior que</source>
        <translation>Greater than</translation>
    </message>
    <message>
        <source>Menor ou igual a</source>
        <translation>Less than or equal to</translation>
    </message>
    <message>
        <source>Maior ou igual a</source>
        <translation>Greater than or equal to</translation>
    </message>
    <message>
        <source>Data Inválida!</source>
        <translation>Invalid date!</translation>
    </message>
    <message>
        <source>Estilo válido : DD/MM/AAAA</source>
        <translation>Valid format : DD/MM/YYYY</translation>
    </message>
    <message>
        <source>Valor inválido para o campo %1: informe um número.</source>
        <translation>Invalid value for the field %1: enter a number.</translation>
    </message>
    <message>
        <source>Selecione um campo disponível!</source>
        <translation>Select an available field!</translation>
    </message>
    <message>
        <source>Nenhum campo foi selecionado !</source>
        <translation>No field was selected!</translation>
    </message>
    <message>
        <source>Valor Inicial</source>
        <translation>Initial value</translation>
    </message>
    <message>
        <source>Valor Final</source>
        <translation>Final value</translation>
    </message>
    <message>
        <source>Erro no filtro!</source>
        <translation>Error in the filter!</translation>
    </message>
    <message>
        <source>Verifique se o CRITÉRIO DE SELEÇÃO não possui erros.</source>
        <translation>Check the SELECTION CRITERIA for errors.</translation>
    </message>
    <message>
        <source>%1 (decrescente)</source>
        <translation>%1 (descending)</translation>
    </message>
</context>
<context>
    <name>report::Report</name>
    <message>
        <source>Imprimir...</source>
        <translation>Print...</translation>
    </message>
    <message>
        <source>Relatório</source>
        <translation>Report</translation>
    </message>
</context>
<context>
    <name>TF_Relatorio_Default</name>
    <message>
        <source>Título do Relatório</source>
        <translation>Report Title</translation>
    </message>
    <message>
        <source>Emissão:</source>
        <translation>Issued:</translation>
    </message>
    <message>
        <source>Página:</source>
        <translation>Page:</translation>
    </message>
    <message>
        <source>Visualização</source>
        <translation>Preview</translation>
    </message>
</context>
<context>
    <name>TF_Imprime_Requisicao_Manual</name>
    <message>
        <source>Requisição</source>
        <translation>Requisition</translation>
    </message>
    <message>
        <source>Data :</source>
        <translation>Date :</translation>
    </message>
    <message>
        <source>Solicitante :</source>
        <translation>Requester :</translation>
    </message>
    <message>
        <source>Documento :</source>
        <translation>Document :</translation>
    </message>
    <message>
        <source>Observações :</source>
        <translation>Notes :</translation>
    </message>
    <message>
        <source>Código</source>
        <translation>Code</translation>
    </message>
    <message>
        <source>Material</source>
        <translation>Material</translation>
    </message>
    <message>
        <source>Obj. Custo</source>
        <translation>Cost Obj.</translation>
    </message>
    <message>
        <source>Almox.</source>
        <translation>Whse.</translation>
    </message>
    <message>
        <source>Quantidade</source>
        <translation>Quantity</translation>
    </message>
    <message>
        <source>Un.</source>
        <translation>Un.</translation>
    </message>
    <message>
        <source>Quantidade Principal</source>
        <translation>Main Quantity</translation>
    </message>
    <message>
        <source>Valor</source>
        <translation>Value</translation>
    </message>
    <message>
        <source>Total de Itens :</source>
        <translation>Total Items :</translation>
    </message>
    <message>
        <source>Valor Total :</source>
        <translation>Total Value :</translation>
    </message>
    <message>
        <source>Solicitante</source>
        <translation>Requester</translation>
    </message>
    <message>
        <source>Almoxarife</source>
        <translation>Storekeeper</translation>
    </message>
    <message>
        <source>Requisição : %1 / %2</source>
        <translation>Requisition : %1 / %2</translation>
    </message>
</context>
<context>
    <name>TF_Consulta_Estoque</name>
    <message>
        <source>Consulta de Estoque</source>
        <translation>Stock Inquiry</translation>
    </message>
    <message>
        <source>Material</source>
        <translation>Material</translation>
    </message>
    <message>
        <source>&amp;Gráfico</source>
        <translation>&amp;Chart</translation>
    </message>
    <message>
        <source>Código</source>
        <translation>Code</translation>
    </message>
    <message>
        <source>Almoxarifado</source>
        <translation>Warehouse</translation>
    </message>
    <message>
        <source>Endereçamento</source>
        <translation>Location</translation>
    </message>
    <message>
        <source>Quantidade</source>
        <translation>Quantity</translation>
    </message>
    <message>
        <source>Und</source>
        <translation>Unit</translation>
    </message>
    <message>
        <source>Custo Médio</source>
        <translation>Average Cost</translation>
    </message>
    <message>
        <source>Saldo</source>
        <translation>Balance</translation>
    </message>
    <message>
        <source>Consumo Médio por semana</source>
        <translation>Average Weekly Consumption</translation>
    </message>
    <message>
        <source>Cobertura semanas</source>
        <translation>Coverage (weeks)</translation>
    </message>
    <message>
        <source>Classificação XYZ</source>
        <translation>XYZ Class</translation>
    </message>
    <message>
        <source>Período Utilização</source>
        <translation>Usage Period</translation>
    </message>
    <message>
        <source>Identificação</source>
        <translation>Identification</translation>
    </message>
    <message>
        <source>Família</source>
        <translation>Family</translation>
    </message>
    <message>
        <source>Grupo</source>
        <translation>Group</translation>
    </message>
    <message>
        <source>&amp;Sair</source>
        <translation>E&amp;xit</translation>
    </message>
    <message>
        <source>Cerra la pantalla</source>
        <translation>Close the window</translation>
    </message>
    <message>
        <source>&amp;Salir</source>
        <translation>E&amp;xit</translation>
    </message>
</context>
<context>
    <name>TF_Grafico_Distribuicao_Estoque</name>
    <message>
        <source>Gráfico de Distribuição do Estoque</source>
        <translation>Stock Distribution Chart</translation>
    </message>
    <message>
        <source>&amp;Sair</source>
        <translation>E&amp;xit</translation>
    </message>
    <message>
        <source>Sair do programa</source>
        <translation>Exit the program</translation>
    </message>
    <message>
        <source>&amp;Imprime</source>
        <translation>&amp;Print</translation>
    </message>
    <message>
        <source>Imprime gráfico</source>
        <translation>Print chart</translation>
    </message>
    <message>
        <source>Estoque</source>
        <translation>Stock</translation>
    </message>
    <message>
        <source>%1 em %2</source>
        <translation>%1 on %2</translation>
    </message>
    <message>
        <source>%1 do material %2 em %3</source>
        <translation>%1 of material %2 on %3</translation>
    </message>
</context>
<context>
    <name>ui::DBDateEdit</name>
    <message>
        <source>'%1' não é uma data válida</source>
        <translation>'%1' is not a valid date</translation>
    </message>
</context>
<context>
    <name>ColumnTitle</name>
    <message>
        <source>Código</source>
        <translation>Code</translation>
    </message>
    <message>
        <source>Nome</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>Descrição</source>
        <translation>Description</translation>
    </message>
    <message>
        <source>Data Abertura</source>
        <translation>Opening Date</translation>
    </message>
    <message>
        <source>Data Programação</source>
        <translation>Scheduled Date</translation>
    </message>
    <message>
        <source>Descrição Equipamento</source>
        <translation>Equipment Description</translation>
    </message>
    <message>
        <source>Descrição O.P.</source>
        <translation>Production Order Description</translation>
    </message>
    <message>
        <source>Descrição O.S.</source>
        <translation>Service Order Description</translation>
    </message>
    <message>
        <source>Número O.P.</source>
        <translation>Production Order No.</translation>
    </message>
    <message>
        <source>Número O.S.</source>
        <translation>Service Order No.</translation>
    </message>
    <message>
        <source>Odem Serviço</source>
        <translation>Service Order</translation>
    </message>
    <message>
        <source>Placa</source>
        <translation>Licence Plate</translation>
    </message>
    <message>
        <source>Ativo</source>
        <translation>Active</translation>
    </message>
    <message>
        <source>Inativo</source>
        <translation>Inactive</translation>
    </message>
    <message>
        <source>BLOQUEADO</source>
        <translation>BLOCKED</translation>
    </message>
    <message>
        <source>Descricao Almoxarifado</source>
        <translation>Warehouse Description</translation>
    </message>
    <message>
        <source>Descrição Objeto Custo</source>
        <translation>Cost Object Description</translation>
    </message>
    <message>
        <source>Estoque</source>
        <translation>Stock</translation>
    </message>
    <message>
        <source>Material</source>
        <translation>Material</translation>
    </message>
    <message>
        <source>Nome Material</source>
        <translation>Material Name</translation>
    </message>
    <message>
        <source>Objeto Custo</source>
        <translation>Cost Object</translation>
    </message>
    <message>
        <source>Objetos de Custo</source>
        <translation>Cost Objects</translation>
    </message>
    <message>
        <source>Requisição</source>
        <translation>Requisition</translation>
    </message>
    <message>
        <source>Saída</source>
        <translation>Issue</translation>
    </message>
</context>
<context>
    <name>TF_Listagem</name>
    <message>
        <source>Salvar planilha...</source>
        <translation>Save as spreadsheet...</translation>
    </message>
    <message>
        <source>Salvar planilha</source>
        <translation>Save as spreadsheet</translation>
    </message>
    <message>
        <source>Planilha OpenDocument (*.ods)</source>
        <translation>OpenDocument spreadsheet (*.ods)</translation>
    </message>
    <message>
        <source>Texto CSV em UTF-8 (*.csv)</source>
        <translation>CSV text in UTF-8 (*.csv)</translation>
    </message>
</context>
<context>
    <name>report::Spreadsheet</name>
    <message>
        <source>A planilha não foi gravada: %1 é uma pasta.</source>
        <translation>The spreadsheet was not saved: %1 is a folder.</translation>
    </message>
    <message>
        <source>A planilha não foi gravada: a pasta %1 não existe.</source>
        <translation>The spreadsheet was not saved: the folder %1 does not exist.</translation>
    </message>
    <message>
        <source>A planilha não foi gravada: não é permitido gravar em %1.</source>
        <translation>The spreadsheet was not saved: writing in %1 is not allowed.</translation>
    </message>
    <message>
        <source>A planilha não foi gravada em %1: o arquivo não pôde ser escrito (disco cheio?).</source>
        <translation>The spreadsheet was not saved in %1: the file could not be written (disk full?).</translation>
    </message>
</context>
</TS>
