<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="es_ES" sourcelanguage="pt_BR">
<context>
    <name>TF_Erro</name>
    <message>
        <source>A gravação anterior, que não pôde ser verificada quando a conexão com o banco de dados foi perdida, foi concluída e não foi enviada novamente; o registro está gravado como está agora.</source>
        <translation>La grabación anterior, que no pudo verificarse cuando se perdió la conexión con la base de datos, se concluyó y no se envió nuevamente; el registro está grabado como está ahora.</translation>
    </message>
    <message>
        <source>A conexão com o banco de dados foi perdida enquanto a gravação era confirmada, e não foi possível verificar se ela foi concluída. Confira a requisição antes de repetir a gravação: ao repetir, o módulo verifica primeiro se a gravação anterior foi concluída e nunca a grava duas vezes; enquanto isso não puder ser verificado, nada é gravado. Se a gravação não consta da requisição, saia sem gravar e digite os dados novamente.</source>
        <translation>Se perdió la conexión con la base de datos mientras se confirmaba la grabación, y no fue posible verificar si se concluyó. Verifique la requisición antes de repetir la grabación: al repetirla, el módulo verifica primero si la grabación anterior se concluyó y nunca la graba dos veces; mientras eso no pueda verificarse, no se graba nada. Si la grabación no consta en la requisición, salga sin grabar e ingrese los datos nuevamente.</translation>
    </message>
    <message>
        <source>A conexão com o banco de dados foi perdida enquanto a gravação era confirmada, mas o banco de dados confirmou que ela foi concluída: os dados estão gravados. O módulo se conectou novamente ao banco de dados.</source>
        <translation>Se perdió la conexión con la base de datos mientras se confirmaba la grabación, pero la base de datos confirmó que se concluyó: los datos están grabados. El módulo se conectó nuevamente a la base de datos.</translation>
    </message>
    <message>
        <source>Mensagem</source>
        <translation>Mensaje</translation>
    </message>
    <message>
        <source>&amp;OK</source>
        <translation>&amp;OK</translation>
    </message>
    <message>
        <source>O registro está em uso por outro usuário e não pôde ser gravado agora. A operação não foi concluída e nada dela foi gravado. Aguarde um momento e repita a operação.</source>
        <translation>El registro está en uso por otro usuario y no pudo grabarse ahora. La operación no se completó y no se grabó nada de ella. Espere un momento y repita la operación.</translation>
    </message>
    <message>
        <source>A conexão com o banco de dados foi perdida. A operação em andamento não foi concluída: o banco de dados desfaz o que ela não chegou a confirmar. Confira os dados e repita a operação; o módulo se conecta novamente ao banco de dados.</source>
        <translation>Se perdió la conexión con la base de datos. La operación en curso no se concluyó: la base de datos deshace lo que no llegó a confirmar. Verifique los datos y repita la operación; el módulo se conecta nuevamente a la base de datos.</translation>
    </message>
    <message>
        <source>Não há espaço livre no disco do banco de dados. A operação não foi concluída e nada dela foi gravado. Libere espaço no disco e repita a operação.</source>
        <translation>No queda espacio libre en el disco de la base de datos. La operación no se concluyó y no se grabó nada de ella. Libere espacio en el disco y repita la operación.</translation>
    </message>
    <message>
        <source>O banco de dados não pode ser gravado: o arquivo ou a pasta em que ele está é somente leitura. A operação não foi concluída e nada dela foi gravado. Peça ao responsável pelo sistema o direito de gravar no arquivo e na pasta.</source>
        <translation>No se puede grabar en la base de datos: el archivo o la carpeta en que está es de solo lectura. La operación no se concluyó y no se grabó nada de ella. Pida al responsable del sistema el derecho de grabar en el archivo y en la carpeta.</translation>
    </message>
    <message>
        <source>O arquivo do banco de dados está danificado. A operação não foi concluída e nada dela foi gravado; o módulo não grava mais nada nesse arquivo. Feche o módulo e peça ao responsável pelo sistema que recupere o banco de dados de uma cópia de segurança.</source>
        <translation>El archivo de la base de datos está dañado. La operación no se concluyó y no se grabó nada de ella; el módulo no graba nada más en ese archivo. Cierre el módulo y pida al responsable del sistema que recupere la base de datos de una copia de seguridad.</translation>
    </message>
    <message>
        <source>Outro programa removeu ou substituiu os arquivos de trabalho do banco de dados. A operação não foi concluída e nada dela foi gravado. Feche o módulo e abra-o novamente para continuar.</source>
        <translation>Otro programa eliminó o sustituyó los archivos de trabajo de la base de datos. La operación no se concluyó y no se grabó nada de ella. Cierre el módulo y ábralo de nuevo para continuar.</translation>
    </message>
    <message>
        <source>Não foi possível abrir os arquivos do banco de dados. A operação não foi concluída e nada dela foi gravado. Confira se o arquivo e a pasta em que ele está existem e podem ser gravados.</source>
        <translation>No fue posible abrir los archivos de la base de datos. La operación no se concluyó y no se grabó nada de ella. Compruebe que el archivo y la carpeta en que está existen y se pueden grabar.</translation>
    </message>
    <message>
        <source>O disco do banco de dados falhou ao ler ou gravar. A operação não foi concluída e nada dela foi gravado. Verifique o disco e repita a operação.</source>
        <translation>El disco de la base de datos falló al leer o grabar. La operación no se concluyó y no se grabó nada de ella. Verifique el disco y repita la operación.</translation>
    </message>
    <message>
        <source>Copiar informações técnicas</source>
        <translation>Copiar información técnica</translation>
    </message>
    <message>
        <source>Fechar</source>
        <translation>Cerrar</translation>
    </message>
    <message>
        <source>Operação não permitida: o usuário atual não tem permissão na empresa desta requisição ou do almoxarifado.</source>
        <translation>Operación no permitida: el usuario actual no tiene permiso en la empresa de esta requisición o del almacén.</translation>
    </message>
    <message>
        <source>Operação não permitida: o usuário atual não tem permissão para incluir registros.</source>
        <translation>Operación no permitida: el usuario actual no tiene permiso para incluir registros.</translation>
    </message>
    <message>
        <source>Operação não permitida: o usuário atual não tem permissão para alterar registros.</source>
        <translation>Operación no permitida: el usuario actual no tiene permiso para modificar registros.</translation>
    </message>
    <message>
        <source>Operação não permitida: o usuário atual não tem permissão para excluir registros.</source>
        <translation>Operación no permitida: el usuario actual no tiene permiso para eliminar registros.</translation>
    </message>
    <message>
        <source>Operação não permitida. O usuário atual não possui permissão de requisitar este produto !</source>
        <translation>Operación no permitida. ¡El usuario actual no tiene permiso para requisar este producto!</translation>
    </message>
    <message>
        <source>Não é possível realizar esta operação com um material bloqueado !</source>
        <translation>¡No es posible realizar esta operación con un material bloqueado!</translation>
    </message>
    <message>
        <source>Operação não permitida: uma requisição atendida não volta a ser não atendida.</source>
        <translation>Operación no permitida: una requisición atendida no vuelve a ser no atendida.</translation>
    </message>
    <message>
        <source>A quantidade não pode ser convertida para a unidade do material: a unidade informada não é a do material nem tem conversão para ela.</source>
        <translation>La cantidad no puede convertirse a la unidad del material: la unidad informada no es la del material ni tiene conversión a ella.</translation>
    </message>
</context>
<context>
    <name>TF_ProcessarContabilizacaoInconsistencia</name>
    <message>
        <source>Relação Inconsistências Contabilização</source>
        <translation>Relación Inconsistencias Contabilización</translation>
    </message>
    <message>
        <source>Empresa:</source>
        <translation>Empresa:</translation>
    </message>
    <message>
        <source>Período:</source>
        <translation>Período:</translation>
    </message>
    <message>
        <source>Emissão:</source>
        <translation>Emisión:</translation>
    </message>
    <message>
        <source>Pag.:</source>
        <translation>Pág.:</translation>
    </message>
    <message>
        <source>Inconsistências Contábeis</source>
        <translation>Inconsistencias Contables</translation>
    </message>
    <message>
        <source>&amp;Imprime</source>
        <translation>&amp;Imprime</translation>
    </message>
    <message>
        <source>Imprimir o relatório</source>
        <translation>Imprimir el informe</translation>
    </message>
    <message>
        <source>Empresa</source>
        <translation>Empresa</translation>
    </message>
    <message>
        <source>Data</source>
        <translation>Fecha</translation>
    </message>
    <message>
        <source>Chave</source>
        <translation>Clave</translation>
    </message>
    <message>
        <source>Espécie</source>
        <translation>Especie</translation>
    </message>
    <message>
        <source>Documento</source>
        <translation>Documento</translation>
    </message>
    <message>
        <source>Descrição</source>
        <translation>Descripción</translation>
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
        <translation>La fecha/hora del servidor es muy diferente de la del ordenador local.</translation>
    </message>
    <message>
        <source>A data %1 está fora do intervalo de datas que o sistema trata (de %2 a %3).</source>
        <translation>La fecha %1 está fuera del intervalo de fechas que el sistema trata (de %2 a %3).</translation>
    </message>
    <message>
        <source>Acerte o relógio do servidor de banco de dados.</source>
        <translation>Corrija el reloj del servidor de base de datos.</translation>
    </message>
    <message>
        <source>A janela &quot;Saída de Materiais&quot; não faz parte desta instalação do módulo.</source>
        <translation>La ventana &quot;Salida de Materiales&quot; no forma parte de esta instalación del módulo.</translation>
    </message>
</context>
<context>
    <name>TF_EntryGrid2</name>
    <message>
        <source>Verifique se o CRITÉRIO DE SELEÇÃO não possui erros.</source>
        <translation>Compruebe que el CRITERIO DE SELECCIÓN no tiene errores.</translation>
    </message>
    <message>
        <source>Erro no filtro!</source>
        <translation>¡Error en el filtro!</translation>
    </message>
    <message>
        <source>&amp;Novo</source>
        <translation>&amp;Nuevo</translation>
    </message>
    <message>
        <source>Cria um novo registro</source>
        <translation>Crea un nuevo registro</translation>
    </message>
    <message>
        <source>&amp;Altera</source>
        <translation>&amp;Altera</translation>
    </message>
    <message>
        <source>&amp;Visualiza</source>
        <translation>&amp;Ver</translation>
    </message>
    <message>
        <source>Altera o registro corrente</source>
        <translation>Modifica el registro actual</translation>
    </message>
    <message>
        <source>&amp;Exclui</source>
        <translation>&amp;Elimina</translation>
    </message>
    <message>
        <source>Exclui o registro corrente</source>
        <translation>Elimina el registro actual</translation>
    </message>
    <message>
        <source>&amp;Filtro</source>
        <translation>&amp;Filtro</translation>
    </message>
    <message>
        <source>Filtra os dados</source>
        <translation>Filtra los datos</translation>
    </message>
    <message>
        <source>&amp;Imprime</source>
        <translation>&amp;Imprime</translation>
    </message>
    <message>
        <source>Imprime relatório de conferência</source>
        <translation>Imprime informe de conferencia</translation>
    </message>
    <message>
        <source>&amp;Sair</source>
        <translation>&amp;Salir</translation>
    </message>
    <message>
        <source>Fechar a tela</source>
        <translation>Cierra la pantalla</translation>
    </message>
    <message>
        <source>Listagem </source>
        <translation>Listado </translation>
    </message>
    <message>
        <source>Permissões</source>
        <translation>Permisos</translation>
    </message>
</context>
<context>
    <name>TF_Requisicao_Material_Novo</name>
    <message>
        <source>Saída de Materiais</source>
        <translation>Salida de Materiales</translation>
    </message>
    <message>
        <source>Busca requisições solicitadas (F5)</source>
        <translation>Busca las requisiciones solicitadas (F5)</translation>
    </message>
    <message>
        <source>Situação</source>
        <translation>Situación</translation>
    </message>
    <message>
        <source>Atendidas</source>
        <translation>Atendidas</translation>
    </message>
    <message>
        <source>Não Atendidas</source>
        <translation>No Atendidas</translation>
    </message>
    <message>
        <source>E&amp;mpresa</source>
        <translation>E&amp;mpresa</translation>
    </message>
    <message>
        <source>Ano</source>
        <translation>Año</translation>
    </message>
    <message>
        <source>Requisição</source>
        <translation>Requisición</translation>
    </message>
    <message>
        <source>Documento</source>
        <translation>Documento</translation>
    </message>
    <message>
        <source>Data</source>
        <translation>Fecha</translation>
    </message>
    <message>
        <source>Observações</source>
        <translation>Observaciones</translation>
    </message>
    <message>
        <source>Solicitante</source>
        <translation>Solicitante</translation>
    </message>
    <message>
        <source>Movimentação</source>
        <translation>Movimiento</translation>
    </message>
    <message>
        <source>Descrição</source>
        <translation>Descripción</translation>
    </message>
    <message>
        <source>Origem</source>
        <translation>Origen</translation>
    </message>
    <message>
        <source>Atenção!</source>
        <translation>¡Atención!</translation>
    </message>
    <message>
        <source>Atenção</source>
        <translation>Atención</translation>
    </message>
    <message>
        <source>Nenhuma empresa disponível para este usuário: não é possível incluir uma requisição.</source>
        <translation>Ninguna empresa disponible para este usuario: no es posible incluir una requisición.</translation>
    </message>
    <message>
        <source>Atenção! Não é possivel excluir uma requisição que foi feita de forma automática</source>
        <translation>¡Atención! No es posible eliminar una requisición hecha de forma automática</translation>
    </message>
    <message>
        <source>O campo data deve ser preenchido!</source>
        <translation>¡El campo fecha debe completarse!</translation>
    </message>
    <message>
        <source>O campo solicitante deve ser preenchido!</source>
        <translation>¡El campo solicitante debe completarse!</translation>
    </message>
    <message>
        <source>O número %1 já foi usado por outra requisição enquanto esta era digitada; ela foi gravada com o número %2.</source>
        <translation>El número %1 fue usado por otra requisición mientras esta se digitaba; fue grabada con el número %2.</translation>
    </message>
    <message>
        <source>Não há número livre para a requisição: a sequência de números está atrás das requisições gravadas. Avise o administrador do sistema.</source>
        <translation>No hay número libre para la requisición: la secuencia de números está atrás de las requisiciones grabadas. Avise al administrador del sistema.</translation>
    </message>
    <message>
        <source>Solicitante não cadastrado, por favor informe o solicitante novamente ! </source>
        <translation>Solicitante no registrado, ¡por favor informe el solicitante nuevamente! </translation>
    </message>
    <message>
        <source>O campo Movimentação deve ser preenchido!</source>
        <translation>¡El campo Movimiento debe completarse!</translation>
    </message>
    <message>
        <source>Tipo Movimentação não cadastrada ! </source>
        <translation>¡Tipo de movimiento no registrado! </translation>
    </message>
    <message>
        <source>ATENÇÃO: Deve ser informada um tipo de movimentação de operação = &quot;Saída&quot; ! </source>
        <translation>ATENCIÓN: ¡Debe informarse un tipo de movimiento de operación = &quot;Salida&quot;! </translation>
    </message>
    <message>
        <source>ATENÇÃO: Deve ser informada um tipo de movimentação com classificação = &quot;Requisição&quot; ! </source>
        <translation>ATENCIÓN: ¡Debe informarse un tipo de movimiento con clasificación = &quot;Requisición&quot;! </translation>
    </message>
    <message>
        <source>ATENÇÃO: Deve ser informado o Documento Integração! </source>
        <translation>ATENCIÓN: ¡Debe informarse el Documento de Integración! </translation>
    </message>
    <message>
        <source>Ordem de Serviço não Informada!</source>
        <translation>¡Orden de Servicio no informada!</translation>
    </message>
    <message>
        <source>Informe a Ordem de Serviço, ou escolha uma Movimentação que não exija esta informação!</source>
        <translation>¡Informe la Orden de Servicio, o elija un Movimiento que no exija esta información!</translation>
    </message>
    <message>
        <source>Ordem de Produção não Informada!</source>
        <translation>¡Orden de Producción no informada!</translation>
    </message>
    <message>
        <source>Informe a Ordem de Produção, ou escolha uma Movimentação que não exija esta informação!</source>
        <translation>¡Informe la Orden de Producción, o elija un Movimiento que no exija esta información!</translation>
    </message>
    <message>
        <source>Ano da Requisição</source>
        <translation>Año de la Requisición</translation>
    </message>
    <message>
        <source>Número da Requisição</source>
        <translation>Número de la Requisición</translation>
    </message>
    <message>
        <source>Autorizante</source>
        <translation>Autorizante</translation>
    </message>
    <message>
        <source>Retirante</source>
        <translation>Retirante</translation>
    </message>
    <message>
        <source>Código do Solicitante (Requisição)</source>
        <translation>Código del Solicitante (Requisición)</translation>
    </message>
    <message>
        <source>Atendida</source>
        <translation>Atendida</translation>
    </message>
    <message>
        <source>Código do Conhecimento de Transporte</source>
        <translation>Código del Conocimiento de Transporte</translation>
    </message>
    <message>
        <source>Tipo de Requisição</source>
        <translation>Tipo de Requisición</translation>
    </message>
    <message>
        <source>Uso Interno</source>
        <translation>Uso Interno</translation>
    </message>
    <message>
        <source>Código do Solicitante</source>
        <translation>Código del Solicitante</translation>
    </message>
    <message>
        <source>Tipo de Movimentação</source>
        <translation>Tipo de Movimiento</translation>
    </message>
    <message>
        <source>Data da Alteração</source>
        <translation>Fecha de la Modificación</translation>
    </message>
    <message>
        <source>Usuário da Alteração</source>
        <translation>Usuario de la Modificación</translation>
    </message>
    <message>
        <source>Empresa</source>
        <translation>Empresa</translation>
    </message>
    <message>
        <source>Sequencial da Ordem de Serviço</source>
        <translation>Secuencial de la Orden de Servicio</translation>
    </message>
    <message>
        <source>Ordem de Produção</source>
        <translation>Orden de Producción</translation>
    </message>
    <message>
        <source>Automática</source>
        <translation>Automática</translation>
    </message>
    <message>
        <source>Documento de Integração</source>
        <translation>Documento de Integración</translation>
    </message>
    <message>
        <source>Descrição da Movimentação</source>
        <translation>Descripción del Movimiento</translation>
    </message>
    <message>
        <source>Pede Ordem de Serviço</source>
        <translation>Pide Orden de Servicio</translation>
    </message>
    <message>
        <source>Pede Documento de Integração</source>
        <translation>Pide Documento de Integración</translation>
    </message>
    <message>
        <source>Tipo de Ordem de Serviço</source>
        <translation>Tipo de Orden de Servicio</translation>
    </message>
    <message>
        <source>Pede Objeto de Custo</source>
        <translation>Pide Objeto de Costo</translation>
    </message>
    <message>
        <source>O.S. de Manutenção Industrial</source>
        <translation>O.S. de Mantenimiento Industrial</translation>
    </message>
    <message>
        <source>Descrição da O.S. de Manutenção Industrial</source>
        <translation>Descripción de la O.S. de Mantenimiento Industrial</translation>
    </message>
    <message>
        <source>Equipamento da O.S. de Frotas</source>
        <translation>Equipo de la O.S. de Flota</translation>
    </message>
    <message>
        <source>Descrição da Ordem de Produção</source>
        <translation>Descripción de la Orden de Producción</translation>
    </message>
    <message>
        <source>Pede Ordem de Produção</source>
        <translation>Pide Orden de Producción</translation>
    </message>
    <message>
        <source>AUTOMÁTICO</source>
        <translation>AUTOMÁTICO</translation>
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
        <translation>&amp;Sí</translation>
    </message>
    <message>
        <source>&amp;Não</source>
        <translation>&amp;No</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>Aceptar</translation>
    </message>
    <message>
        <source>Cancelar</source>
        <translation>Cancelar</translation>
    </message>
    <message>
        <source>&amp;Abortar</source>
        <translation>&amp;Abortar</translation>
    </message>
    <message>
        <source>&amp;Repetir</source>
        <translation>&amp;Reintentar</translation>
    </message>
    <message>
        <source>&amp;Ignorar</source>
        <translation>&amp;Ignorar</translation>
    </message>
    <message>
        <source>&amp;Todos</source>
        <translation>&amp;Todos</translation>
    </message>
    <message>
        <source>Aviso</source>
        <translation>Aviso</translation>
    </message>
    <message>
        <source>Erro</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>Informação</source>
        <translation>Información</translation>
    </message>
    <message>
        <source>Confirmação</source>
        <translation>Confirmación</translation>
    </message>
</context>
<context>
    <name>TF_DetailGrid2</name>
    <message>
        <source>&amp;Novo</source>
        <translation>&amp;Nuevo</translation>
    </message>
    <message>
        <source>Grava e insere um novo registro</source>
        <translation>Graba e inserta un nuevo registro</translation>
    </message>
    <message>
        <source>&amp;Grava</source>
        <translation>&amp;Graba</translation>
    </message>
    <message>
        <source>Grava e fecha a tela</source>
        <translation>Graba y cierra la pantalla</translation>
    </message>
    <message>
        <source>&amp;Sair</source>
        <translation>&amp;Salir</translation>
    </message>
    <message>
        <source>Fechar a tela</source>
        <translation>Cierra la pantalla</translation>
    </message>
    <message>
        <source>&amp;Adiciona</source>
        <translation>&amp;Agrega</translation>
    </message>
    <message>
        <source>&amp;Modifica</source>
        <translation>&amp;Modifica</translation>
    </message>
    <message>
        <source>&amp;Exclui</source>
        <translation>&amp;Elimina</translation>
    </message>
    <message>
        <source>Deseja excluir registro?</source>
        <translation>¿Desea eliminar el registro?</translation>
    </message>
    <message>
        <source>Dados alterados. Deseja gravar o registro?</source>
        <translation>Datos modificados. ¿Desea grabar el registro?</translation>
    </message>
</context>
<context>
    <name>TF_Requisicao_Material_Novo_Detalhe</name>
    <message>
        <source>O material %1 já consta da requisição %2/%3. Nada foi gravado; altere o item existente ou informe outro material.</source>
        <translation>El material %1 ya consta en la requisición %2/%3. No se grabó nada; modifique el ítem existente o informe otro material.</translation>
    </message>
    <message>
        <source>Detalhe da Saída de Material</source>
        <translation>Detalle de la Salida de Material</translation>
    </message>
    <message>
        <source>&amp;Imprime</source>
        <translation>&amp;Imprime</translation>
    </message>
    <message>
        <source>Imprime Documento</source>
        <translation>Imprime el documento</translation>
    </message>
    <message>
        <source>Data</source>
        <translation>Fecha</translation>
    </message>
    <message>
        <source>Requisição</source>
        <translation>Requisición</translation>
    </message>
    <message>
        <source>Solicitante</source>
        <translation>Solicitante</translation>
    </message>
    <message>
        <source>Documento</source>
        <translation>Documento</translation>
    </message>
    <message>
        <source>Observações</source>
        <translation>Observaciones</translation>
    </message>
    <message>
        <source>Movimentação</source>
        <translation>Movimiento</translation>
    </message>
    <message>
        <source>Ordem Serviço (Frotas)</source>
        <translation>Orden de Servicio (Flota)</translation>
    </message>
    <message>
        <source>Ordem Serviço (Man. Ind.)</source>
        <translation>Orden de Servicio (Mant. Ind.)</translation>
    </message>
    <message>
        <source>Ordem de Produção</source>
        <translation>Orden de Producción</translation>
    </message>
    <message>
        <source>Documento Integração</source>
        <translation>Documento de Integración</translation>
    </message>
    <message>
        <source>&amp;Adiciona</source>
        <translation>&amp;Agrega</translation>
    </message>
    <message>
        <source>Es&amp;toque</source>
        <translation>Exis&amp;tencias</translation>
    </message>
    <message>
        <source>&amp;Modifica</source>
        <translation>&amp;Modifica</translation>
    </message>
    <message>
        <source>&amp;Exclui</source>
        <translation>&amp;Elimina</translation>
    </message>
    <message>
        <source>Material</source>
        <translation>Material</translation>
    </message>
    <message>
        <source>Nome</source>
        <translation>Nombre</translation>
    </message>
    <message>
        <source>Quantidade</source>
        <translation>Cantidad</translation>
    </message>
    <message>
        <source>Und</source>
        <translation>Ud</translation>
    </message>
    <message>
        <source>Almoxarifado</source>
        <translation>Almacén</translation>
    </message>
    <message>
        <source>Endereço</source>
        <translation>Ubicación</translation>
    </message>
    <message>
        <source>Objeto Custo</source>
        <translation>Objeto de Costo</translation>
    </message>
    <message>
        <source>Empenho</source>
        <translation>Compromiso</translation>
    </message>
    <message>
        <source>Conta Contábil</source>
        <translation>Cuenta Contable</translation>
    </message>
    <message>
        <source>Quantidade Principal</source>
        <translation>Cantidad Principal</translation>
    </message>
    <message>
        <source>Valor</source>
        <translation>Valor</translation>
    </message>
    <message>
        <source>Valor Total</source>
        <translation>Valor Total</translation>
    </message>
    <message>
        <source>Atenção! Quantidade não informada!</source>
        <translation>¡Atención! ¡Cantidad no informada!</translation>
    </message>
    <message>
        <source>Unidade medida inválida para o material informado !</source>
        <translation>¡Unidad de medida inválida para el material informado!</translation>
    </message>
    <message>
        <source>É obrigatório a escolha de um bem.!</source>
        <translation>¡Es obligatorio elegir un bien!</translation>
    </message>
    <message>
        <source>É obrigatório a escolha um Material.!</source>
        <translation>¡Es obligatorio elegir un Material!</translation>
    </message>
    <message>
        <source>Operação não permitida. O usuário atual não possui permissão de requisitar este produto !</source>
        <translation>Operación no permitida. ¡El usuario actual no tiene permiso para requisar este producto!</translation>
    </message>
    <message>
        <source>Empenho inválido !</source>
        <translation>¡Compromiso inválido!</translation>
    </message>
    <message>
        <source>Empenho inválido para o material e objeto de custo informado !</source>
        <translation>¡Compromiso inválido para el material y el objeto de costo informados!</translation>
    </message>
    <message>
        <source>Objeto de Custo não permitido para esta Conta Contábil! Verificar Tabela de Rateio! </source>
        <translation>¡Objeto de Costo no permitido para esta Cuenta Contable! ¡Verificar la Tabla de Prorrateo! </translation>
    </message>
    <message>
        <source>Atenção! Para este tipo de movimentação escolhida, é obrigatório informar o Objeto de Custo!</source>
        <translation>¡Atención! ¡Para el tipo de movimiento elegido es obligatorio informar el Objeto de Costo!</translation>
    </message>
    <message>
        <source>Conta Contábil inválida, não pertencente á empresa ou não visível no Módulo Financeiro! É necessário configurá-la no cadastro de Plano de Contas! </source>
        <translation>¡Cuenta Contable inválida, no perteneciente a la empresa o no visible en el Módulo Financiero! ¡Es necesario configurarla en el registro del Plan de Cuentas! </translation>
    </message>
    <message>
        <source>Não é possível realizar esta operação com um material bloqueado !</source>
        <translation>¡No es posible realizar esta operación con un material bloqueado!</translation>
    </message>
    <message>
        <source>Código do Material inválido! </source>
        <translation>¡Código de Material inválido! </translation>
    </message>
    <message>
        <source>ATENÇÃO: O almoxarifado informado não está cadastrado para este material, verifique o cadastro de Materiais. !</source>
        <translation>ATENCIÓN: ¡El almacén informado no está registrado para este material, verifique el registro de Materiales!</translation>
    </message>
    <message>
        <source>Quantidade de estoque insuficiente! (Saldo Estoque: %1; Reservado: %2; Disponível: %3)</source>
        <translation>¡Cantidad de existencias insuficiente! (Saldo Existencias: %1; Reservado: %2; Disponible: %3)</translation>
    </message>
    <message>
        <source>O material %1 já consta da requisição %2/%3: outro usuário pode tê-lo incluído enquanto este item era digitado. Nada foi gravado; altere o item existente ou informe outro material.</source>
        <translation>El material %1 ya consta en la requisición %2/%3: otro usuario puede haberlo incluido mientras se digitaba este ítem. No se grabó nada; modifique el ítem existente o informe otro material.</translation>
    </message>
    <message>
        <source>Não existe Material a ser excluido!</source>
        <translation>¡No hay ningún material para eliminar!</translation>
    </message>
    <message>
        <source>Operação não permitida. O usuário atual não possui permissão de modificar este produto !</source>
        <translation>Operación no permitida. ¡El usuario actual no tiene permiso para modificar este producto!</translation>
    </message>
    <message>
        <source>Operação não permitida. O usuário atual não possui permissão de excluir este produto !</source>
        <translation>Operación no permitida. ¡El usuario actual no tiene permiso para eliminar este producto!</translation>
    </message>
</context>
<context>
    <name>TF_Item_Requisicao_Novo</name>
    <message>
        <source>O valor %1 não cabe no campo %2: o maior valor possível é %3.</source>
        <translation>El valor %1 no cabe en el campo %2: el mayor valor posible es %3.</translation>
    </message>
    <message>
        <source>Item da Saída</source>
        <translation>Ítem de la Salida</translation>
    </message>
    <message>
        <source>Material</source>
        <translation>Material</translation>
    </message>
    <message>
        <source>Almoxarifado</source>
        <translation>Almacén</translation>
    </message>
    <message>
        <source>Quantidade</source>
        <translation>Cantidad</translation>
    </message>
    <message>
        <source>Unid.</source>
        <translation>Ud.</translation>
    </message>
    <message>
        <source>Grava e insere um novo registro</source>
        <translation>Graba e inserta un nuevo registro</translation>
    </message>
    <message>
        <source>Endereço</source>
        <translation>Ubicación</translation>
    </message>
    <message>
        <source>Bem</source>
        <translation>Bien</translation>
    </message>
    <message>
        <source>Conta Contábil</source>
        <translation>Cuenta Contable</translation>
    </message>
    <message>
        <source>Empenho</source>
        <translation>Compromiso</translation>
    </message>
    <message>
        <source>Objeto Custo</source>
        <translation>Objeto de Costo</translation>
    </message>
    <message>
        <source>Quantidade Principal</source>
        <translation>Cantidad Principal</translation>
    </message>
    <message>
        <source>Valor</source>
        <translation>Valor</translation>
    </message>
    <message>
        <source>Posição de Estoque</source>
        <translation>Posición de Existencias</translation>
    </message>
    <message>
        <source>Estoque Físico</source>
        <translation>Existencia Física</translation>
    </message>
    <message>
        <source>Reservado</source>
        <translation>Reservado</translation>
    </message>
    <message>
        <source>Disponível</source>
        <translation>Disponible</translation>
    </message>
    <message>
        <source>&quot;Digite Material e Almoxarifado</source>
        <translation>&quot;Digite Material y Almacén</translation>
    </message>
    <message>
        <source>para exibir estas informações&quot;</source>
        <translation>para mostrar esta información&quot;</translation>
    </message>
    <message>
        <source>O parâmetro plano_contas_unificado da configuração não é um número válido.</source>
        <translation>El parámetro plano_contas_unificado de la configuración no es un número válido.</translation>
    </message>
    <message>
        <source>Este material não possui almoxarifado cadastrado para a empresa %1!</source>
        <translation>¡Este material no tiene almacén registrado para la empresa %1!</translation>
    </message>
    <message>
        <source>Este material não possui almoxarifado cadastrado!</source>
        <translation>¡Este material no tiene almacén registrado!</translation>
    </message>
    <message>
        <source>Informe o código do material!</source>
        <translation>¡Informe el código del material!</translation>
    </message>
    <message>
        <source>Atenção</source>
        <translation>Atención</translation>
    </message>
    <message>
        <source>Almoxarifado não cadastrado ou não pertence ao material informado. Verifique o Cadastro de Materiais.</source>
        <translation>Almacén no registrado o no pertenece al material informado. Verifique el Registro de Materiales.</translation>
    </message>
    <message>
        <source>ATENÇÃO: O almoxarifado %1 não pertence a empresa %2, ou não pertence ao material %3! Por favor, verifique! </source>
        <translation>ATENCIÓN: ¡El almacén %1 no pertenece a la empresa %2, o no pertenece al material %3! ¡Por favor, verifique! </translation>
    </message>
    <message>
        <source>Operação não permitida! Almoxarifado %1 desativado para o Material %2! Verifique o cadastro de Materiais!</source>
        <translation>¡Operación no permitida! ¡Almacén %1 desactivado para el Material %2! ¡Verifique el registro de Materiales!</translation>
    </message>
    <message>
        <source>Não é possível realizar esta operação com um Material Bloqueado</source>
        <translation>No es posible realizar esta operación con un Material Bloqueado</translation>
    </message>
    <message>
        <source>Material Bloqueado</source>
        <translation>Material Bloqueado</translation>
    </message>
    <message>
        <source>Operação não permitida. O usuário atual não possui permissão de requisitar este produto !</source>
        <translation>Operación no permitida. ¡El usuario actual no tiene permiso para requisitar este producto!</translation>
    </message>
    <message>
        <source>Empenho Desativado!!</source>
        <translation>¡¡Compromiso Desactivado!!</translation>
    </message>
    <message>
        <source> não cadastrado ou não permitido para o usuário!</source>
        <translation> ¡no registrado o no permitido para el usuario!</translation>
    </message>
    <message>
        <source>Objeto de Custo não localizado ou não Ativo no Cadastro de Funcionário &quot;Objetos de Custo&quot;</source>
        <translation>Objeto de Costo no encontrado o no Activo en el Registro de Empleado &quot;Objetos de Costo&quot;</translation>
    </message>
    <message>
        <source>Objeto de Custo não localizado ou não Ativo Grupo Objeto Empenho Material</source>
        <translation>Objeto de Costo no encontrado o no Activo en Grupo Objeto Compromiso Material</translation>
    </message>
    <message>
        <source>ATENÇÃO: O Bem não foi localizado !</source>
        <translation>ATENCIÓN: ¡No se encontró el Bien!</translation>
    </message>
    <message>
        <source>ATENÇÃO: O Bem encontra-se Inativo no sistema. Verifique!</source>
        <translation>ATENCIÓN: El Bien está Inactivo en el sistema. ¡Verifique!</translation>
    </message>
</context>
<context>
    <name>ui::DBEdit</name>
    <message>
        <source>&apos;%1&apos; não é um número válido para o campo %2.</source>
        <translation>&apos;%1&apos; no es un número válido para el campo %2.</translation>
    </message>
    <message>
        <source>&apos;%1&apos; não é um número inteiro válido para o campo %2.</source>
        <translation>&apos;%1&apos; no es un número entero válido para el campo %2.</translation>
    </message>
</context>
<context>
    <name>db::Field</name>
    <message>
        <source>&apos;%1&apos; não é um número válido para o campo %2.</source>
        <translation>&apos;%1&apos; no es un número válido para el campo %2.</translation>
    </message>
    <message>
        <source>&apos;%1&apos; não é um número inteiro válido para o campo %2.</source>
        <translation>&apos;%1&apos; no es un número entero válido para el campo %2.</translation>
    </message>
    <message>
        <source>&apos;%1&apos; não é uma data válida para o campo %2.</source>
        <translation>&apos;%1&apos; no es una fecha válida para el campo %2.</translation>
    </message>
</context>
<context>
    <name>TF_PesquisaGlobal</name>
    <message>
        <source>Pesquisa </source>
        <translation>Búsqueda </translation>
    </message>
    <message>
        <source>&amp;OK</source>
        <translation>&amp;Aceptar</translation>
    </message>
    <message>
        <source>&amp;Cancela</source>
        <translation>&amp;Cancelar</translation>
    </message>
    <message>
        <source>&amp;Tabela</source>
        <translation>&amp;Tabla</translation>
    </message>
    <message>
        <source>&amp;Pesquisar</source>
        <translation>&amp;Buscar</translation>
    </message>
    <message>
        <source>Modo de Pesquisa:</source>
        <translation>Modo de búsqueda:</translation>
    </message>
    <message>
        <source>Conteúdo</source>
        <translation>Contenido</translation>
    </message>
    <message>
        <source>Iniciado por</source>
        <translation>Empieza por</translation>
    </message>
    <message>
        <source>Finalizado por</source>
        <translation>Termina en</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>Aceptar</translation>
    </message>
    <message>
        <source>Cancela</source>
        <translation>Cancelar</translation>
    </message>
    <message>
        <source>&amp;Localizar</source>
        <translation>&amp;Localizar</translation>
    </message>
    <message>
        <source>Erro no filtro!</source>
        <translation>¡Error en el filtro!</translation>
    </message>
</context>
<context>
    <name>search::ColumnSearchDialog</name>
    <message>
        <source>Pesquisa </source>
        <translation>Búsqueda </translation>
    </message>
    <message>
        <source>&amp;OK</source>
        <translation>&amp;Aceptar</translation>
    </message>
    <message>
        <source>&amp;Cancela</source>
        <translation>&amp;Cancelar</translation>
    </message>
    <message>
        <source>&amp;Tabela</source>
        <translation>&amp;Tabla</translation>
    </message>
    <message>
        <source>&amp;Campo</source>
        <translation>&amp;Campo</translation>
    </message>
    <message>
        <source>Ope&amp;rador</source>
        <translation>Ope&amp;rador</translation>
    </message>
    <message>
        <source>&amp;Valor</source>
        <translation>&amp;Valor</translation>
    </message>
    <message>
        <source>&amp;Maiúsculas</source>
        <translation>&amp;Mayúsculas</translation>
    </message>
    <message>
        <source>Mi&amp;núsculas</source>
        <translation>Mi&amp;núsculas</translation>
    </message>
    <message>
        <source>&amp;Idêntico</source>
        <translation>&amp;Idéntico</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>Aceptar</translation>
    </message>
    <message>
        <source>Cancela</source>
        <translation>Cancelar</translation>
    </message>
    <message>
        <source>Contendo</source>
        <translation>Contiene</translation>
    </message>
    <message>
        <source>Iniciado</source>
        <translation>Empieza</translation>
    </message>
    <message>
        <source>Finalizado</source>
        <translation>Termina</translation>
    </message>
</context>
<context>
    <name>TF_PesquisaGlobal2</name>
    <message>
        <source>&amp;Pesquisar</source>
        <translation>&amp;Buscar</translation>
    </message>
    <message>
        <source>&amp;Localizar</source>
        <translation>&amp;Localizar</translation>
    </message>
</context>
<context>
    <name>TF_PesquisaGlobal5</name>
    <message>
        <source>&amp;Localizar</source>
        <translation>&amp;Localizar</translation>
    </message>
    <message>
        <source>Localiza um registro</source>
        <translation>Localiza un registro</translation>
    </message>
    <message>
        <source>Localizar</source>
        <translation>Localizar</translation>
    </message>
</context>
<context>
    <name>TF_PesquisaGlobal5Report</name>
    <message>
        <source>Pesquisa </source>
        <translation>Búsqueda </translation>
    </message>
    <message>
        <source>&amp;OK</source>
        <translation>&amp;Aceptar</translation>
    </message>
    <message>
        <source>&amp;Cancela</source>
        <translation>&amp;Cancelar</translation>
    </message>
    <message>
        <source>&amp;Localizar</source>
        <translation>&amp;Localizar</translation>
    </message>
    <message>
        <source>Localiza um registro</source>
        <translation>Localiza un registro</translation>
    </message>
    <message>
        <source>&amp;Tabela</source>
        <translation>&amp;Tabla</translation>
    </message>
    <message>
        <source>&amp;Campo</source>
        <translation>&amp;Campo</translation>
    </message>
    <message>
        <source>Ope&amp;rador</source>
        <translation>Ope&amp;rador</translation>
    </message>
    <message>
        <source>&amp;Valor</source>
        <translation>&amp;Valor</translation>
    </message>
    <message>
        <source>&amp;Maiúsculas</source>
        <translation>&amp;Mayúsculas</translation>
    </message>
    <message>
        <source>Mi&amp;núsculas</source>
        <translation>Mi&amp;núsculas</translation>
    </message>
    <message>
        <source>&amp;Idêntico</source>
        <translation>&amp;Idéntico</translation>
    </message>
    <message>
        <source>Ativos</source>
        <translation>Activos</translation>
    </message>
    <message>
        <source>Inativos</source>
        <translation>Inactivos</translation>
    </message>
    <message>
        <source>Selecionar Todos</source>
        <translation>Seleccionar todos</translation>
    </message>
    <message>
        <source>Desmarcar Todos</source>
        <translation>Desmarcar todos</translation>
    </message>
    <message>
        <source>Inverter Seleção</source>
        <translation>Invertir selección</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>Aceptar</translation>
    </message>
    <message>
        <source>Cancela</source>
        <translation>Cancelar</translation>
    </message>
    <message>
        <source>Localizar</source>
        <translation>Localizar</translation>
    </message>
    <message>
        <source>Contendo</source>
        <translation>Contiene</translation>
    </message>
    <message>
        <source>Iniciado</source>
        <translation>Empieza</translation>
    </message>
    <message>
        <source>Finalizado</source>
        <translation>Termina</translation>
    </message>
    <message>
        <source>Informe uma das situações, &quot;Ativo&quot; ou &quot;Inativo&quot; !</source>
        <translation>¡Indique una de las situaciones, &quot;Activo&quot; o &quot;Inactivo&quot;!</translation>
    </message>
</context>
<context>
    <name>TF_FiltroGlobal</name>
    <message>
        <source>Filtro</source>
        <translation>Filtro</translation>
    </message>
    <message>
        <source>&amp;OK</source>
        <translation>&amp;Aceptar</translation>
    </message>
    <message>
        <source>&amp;Cancela</source>
        <translation>&amp;Cancelar</translation>
    </message>
    <message>
        <source>Critério de Seleção</source>
        <translation>Criterio de selección</translation>
    </message>
    <message>
        <source>Campos disponíveis</source>
        <translation>Campos disponibles</translation>
    </message>
    <message>
        <source>Critério</source>
        <translation>Criterio</translation>
    </message>
    <message>
        <source>&amp;Limpar</source>
        <translation>&amp;Limpiar</translation>
    </message>
    <message>
        <source>&amp;Restaurar</source>
        <translation>&amp;Restaurar</translation>
    </message>
    <message>
        <source>Operadores</source>
        <translation>Operadores</translation>
    </message>
    <message>
        <source>Igual</source>
        <translation>Igual</translation>
    </message>
    <message>
        <source>Diferente</source>
        <translation>Distinto</translation>
    </message>
    <message>
        <source>Menor</source>
        <translation>Menor</translation>
    </message>
    <message>
        <source>Maior</source>
        <translation>Mayor</translation>
    </message>
    <message>
        <source>Menor ou Igual</source>
        <translation>Menor o igual</translation>
    </message>
    <message>
        <source>Maior ou Igual</source>
        <translation>Mayor o igual</translation>
    </message>
    <message>
        <source>Iniciado por</source>
        <translation>Empieza por</translation>
    </message>
    <message>
        <source>Contendo</source>
        <translation>Contiene</translation>
    </message>
    <message>
        <source>Finalizado por</source>
        <translation>Termina en</translation>
    </message>
    <message>
        <source>Período</source>
        <translation>Período</translation>
    </message>
    <message>
        <source>E</source>
        <translation>Y</translation>
    </message>
    <message>
        <source>OU</source>
        <translation>O</translation>
    </message>
    <message>
        <source>Abre Parênteses</source>
        <translation>Abre paréntesis</translation>
    </message>
    <message>
        <source>Fecha Parênteses</source>
        <translation>Cierra paréntesis</translation>
    </message>
    <message>
        <source>Classificação</source>
        <translation>Ordenación</translation>
    </message>
    <message>
        <source>Classificar por</source>
        <translation>Ordenar por</translation>
    </message>
    <message>
        <source>&amp;Adiciona &gt;&gt;</source>
        <translation>&amp;Añadir &gt;&gt;</translation>
    </message>
    <message>
        <source>&lt;&lt; &amp;Remove</source>
        <translation>&lt;&lt; &amp;Quitar</translation>
    </message>
    <message>
        <source>Decrescente</source>
        <translation>Descendente</translation>
    </message>
    <message>
        <source>Valor igual a</source>
        <translation>Valor igual a</translation>
    </message>
    <message>
        <source>Diferente de</source>
        <translation>Distinto de</translation>
    </message>
    <message>
        <source>Menor que</source>
        <translation>Menor que</translation>
    </message>
    <message>
        <source>Maior que</source>
        <translation>Mayor que</translation>
    </message>
    <message>
        <source>Menor ou igual a</source>
        <translation>Menor o igual a</translation>
    </message>
    <message>
        <source>Maior ou igual a</source>
        <translation>Mayor o igual a</translation>
    </message>
    <message>
        <source>Data Inválida!</source>
        <translation>¡Fecha no válida!</translation>
    </message>
    <message>
        <source>Estilo válido : DD/MM/AAAA</source>
        <translation>Formato válido : DD/MM/AAAA</translation>
    </message>
    <message>
        <source>Valor inválido para o campo %1: informe um número.</source>
        <translation>Valor no válido para el campo %1: indique un número.</translation>
    </message>
    <message>
        <source>Selecione um campo disponível!</source>
        <translation>¡Seleccione un campo disponible!</translation>
    </message>
    <message>
        <source>Nenhum campo foi selecionado !</source>
        <translation>¡No se ha seleccionado ningún campo!</translation>
    </message>
    <message>
        <source>Valor Inicial</source>
        <translation>Valor inicial</translation>
    </message>
    <message>
        <source>Valor Final</source>
        <translation>Valor final</translation>
    </message>
    <message>
        <source>Erro no filtro!</source>
        <translation>¡Error en el filtro!</translation>
    </message>
    <message>
        <source>Verifique se o CRITÉRIO DE SELEÇÃO não possui erros.</source>
        <translation>Compruebe que el CRITERIO DE SELECCIÓN no tiene errores.</translation>
    </message>
    <message>
        <source>%1 (decrescente)</source>
        <translation>%1 (descendente)</translation>
    </message>
</context>
<context>
    <name>report::Report</name>
    <message>
        <source>Imprimir...</source>
        <translation>Imprimir...</translation>
    </message>
    <message>
        <source>Relatório</source>
        <translation>Informe</translation>
    </message>
</context>
<context>
    <name>TF_Relatorio_Default</name>
    <message>
        <source>Título do Relatório</source>
        <translation>Título del Informe</translation>
    </message>
    <message>
        <source>Emissão:</source>
        <translation>Emisión:</translation>
    </message>
    <message>
        <source>Página:</source>
        <translation>Página:</translation>
    </message>
    <message>
        <source>Visualização</source>
        <translation>Vista previa</translation>
    </message>
</context>
<context>
    <name>TF_Imprime_Requisicao_Manual</name>
    <message>
        <source>Requisição</source>
        <translation>Requisición</translation>
    </message>
    <message>
        <source>Data :</source>
        <translation>Fecha :</translation>
    </message>
    <message>
        <source>Solicitante :</source>
        <translation>Solicitante :</translation>
    </message>
    <message>
        <source>Documento :</source>
        <translation>Documento :</translation>
    </message>
    <message>
        <source>Observações :</source>
        <translation>Observaciones :</translation>
    </message>
    <message>
        <source>Código</source>
        <translation>Código</translation>
    </message>
    <message>
        <source>Material</source>
        <translation>Material</translation>
    </message>
    <message>
        <source>Obj. Custo</source>
        <translation>Obj. Costo</translation>
    </message>
    <message>
        <source>Almox.</source>
        <translation>Almac.</translation>
    </message>
    <message>
        <source>Quantidade</source>
        <translation>Cantidad</translation>
    </message>
    <message>
        <source>Un.</source>
        <translation>Un.</translation>
    </message>
    <message>
        <source>Quantidade Principal</source>
        <translation>Cantidad Principal</translation>
    </message>
    <message>
        <source>Valor</source>
        <translation>Valor</translation>
    </message>
    <message>
        <source>Total de Itens :</source>
        <translation>Total de Ítems :</translation>
    </message>
    <message>
        <source>Valor Total :</source>
        <translation>Valor Total :</translation>
    </message>
    <message>
        <source>Solicitante</source>
        <translation>Solicitante</translation>
    </message>
    <message>
        <source>Almoxarife</source>
        <translation>Almacenista</translation>
    </message>
    <message>
        <source>Requisição : %1 / %2</source>
        <translation>Requisición : %1 / %2</translation>
    </message>
</context>
<context>
    <name>TF_Consulta_Estoque</name>
    <message>
        <source>Consulta de Estoque</source>
        <translation>Consulta de Stock</translation>
    </message>
    <message>
        <source>Material</source>
        <translation>Material</translation>
    </message>
    <message>
        <source>&amp;Gráfico</source>
        <translation>&amp;Gráfico</translation>
    </message>
    <message>
        <source>Código</source>
        <translation>Código</translation>
    </message>
    <message>
        <source>Almoxarifado</source>
        <translation>Almacén</translation>
    </message>
    <message>
        <source>Endereçamento</source>
        <translation>Ubicación</translation>
    </message>
    <message>
        <source>Quantidade</source>
        <translation>Cantidad</translation>
    </message>
    <message>
        <source>Und</source>
        <translation>Und</translation>
    </message>
    <message>
        <source>Custo Médio</source>
        <translation>Costo Promedio</translation>
    </message>
    <message>
        <source>Saldo</source>
        <translation>Saldo</translation>
    </message>
    <message>
        <source>Consumo Médio por semana</source>
        <translation>Consumo Promedio por semana</translation>
    </message>
    <message>
        <source>Cobertura semanas</source>
        <translation>Cobertura semanas</translation>
    </message>
    <message>
        <source>Classificação XYZ</source>
        <translation>Clasificación XYZ</translation>
    </message>
    <message>
        <source>Período Utilização</source>
        <translation>Período Utilización</translation>
    </message>
    <message>
        <source>Identificação</source>
        <translation>Identificación</translation>
    </message>
    <message>
        <source>Família</source>
        <translation>Familia</translation>
    </message>
    <message>
        <source>Grupo</source>
        <translation>Grupo</translation>
    </message>
    <message>
        <source>&amp;Sair</source>
        <translation>&amp;Salir</translation>
    </message>
    <message>
        <source>Cerra la pantalla</source>
        <translation>Cierra la pantalla</translation>
    </message>
    <message>
        <source>&amp;Salir</source>
        <translation>&amp;Salir</translation>
    </message>
</context>
<context>
    <name>TF_Grafico_Distribuicao_Estoque</name>
    <message>
        <source>Gráfico de Distribuição do Estoque</source>
        <translation>Gráfico de Distribución del Stock</translation>
    </message>
    <message>
        <source>&amp;Sair</source>
        <translation>&amp;Salir</translation>
    </message>
    <message>
        <source>Sair do programa</source>
        <translation>Salir del programa</translation>
    </message>
    <message>
        <source>&amp;Imprime</source>
        <translation>&amp;Imprime</translation>
    </message>
    <message>
        <source>Imprime gráfico</source>
        <translation>Imprime gráfico</translation>
    </message>
    <message>
        <source>Estoque</source>
        <translation>Stock</translation>
    </message>
    <message>
        <source>%1 em %2</source>
        <translation>%1 a %2</translation>
    </message>
    <message>
        <source>%1 do material %2 em %3</source>
        <translation>%1 del material %2 a %3</translation>
    </message>
</context>
<context>
    <name>ui::DBDateEdit</name>
    <message>
        <source>'%1' não é uma data válida</source>
        <translation>'%1' no es una fecha válida</translation>
    </message>
</context>
<context>
    <name>ColumnTitle</name>
    <message>
        <source>Código</source>
        <translation>Código</translation>
    </message>
    <message>
        <source>Nome</source>
        <translation>Nombre</translation>
    </message>
    <message>
        <source>Descrição</source>
        <translation>Descripción</translation>
    </message>
    <message>
        <source>Data Abertura</source>
        <translation>Fecha de Apertura</translation>
    </message>
    <message>
        <source>Data Programação</source>
        <translation>Fecha Programada</translation>
    </message>
    <message>
        <source>Descrição Equipamento</source>
        <translation>Descripción del Equipo</translation>
    </message>
    <message>
        <source>Descrição O.P.</source>
        <translation>Descripción O.P.</translation>
    </message>
    <message>
        <source>Descrição O.S.</source>
        <translation>Descripción O.S.</translation>
    </message>
    <message>
        <source>Número O.P.</source>
        <translation>Número O.P.</translation>
    </message>
    <message>
        <source>Número O.S.</source>
        <translation>Número O.S.</translation>
    </message>
    <message>
        <source>Odem Serviço</source>
        <translation>Orden de Servicio</translation>
    </message>
    <message>
        <source>Placa</source>
        <translation>Matrícula</translation>
    </message>
    <message>
        <source>Ativo</source>
        <translation>Activo</translation>
    </message>
    <message>
        <source>Inativo</source>
        <translation>Inactivo</translation>
    </message>
    <message>
        <source>BLOQUEADO</source>
        <translation>BLOQUEADO</translation>
    </message>
    <message>
        <source>Descricao Almoxarifado</source>
        <translation>Descripción del Almacén</translation>
    </message>
    <message>
        <source>Descrição Objeto Custo</source>
        <translation>Descripción del Objeto de Costo</translation>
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
        <translation>Nombre del Material</translation>
    </message>
    <message>
        <source>Objeto Custo</source>
        <translation>Objeto de Costo</translation>
    </message>
    <message>
        <source>Objetos de Custo</source>
        <translation>Objetos de Costo</translation>
    </message>
    <message>
        <source>Requisição</source>
        <translation>Requisición</translation>
    </message>
    <message>
        <source>Saída</source>
        <translation>Salida</translation>
    </message>
</context>
<context>
    <name>TF_Listagem</name>
    <message>
        <source>Salvar planilha...</source>
        <translation>Guardar hoja de cálculo...</translation>
    </message>
    <message>
        <source>Salvar planilha</source>
        <translation>Guardar hoja de cálculo</translation>
    </message>
    <message>
        <source>Planilha OpenDocument (*.ods)</source>
        <translation>Hoja de cálculo OpenDocument (*.ods)</translation>
    </message>
    <message>
        <source>Texto CSV em UTF-8 (*.csv)</source>
        <translation>Texto CSV en UTF-8 (*.csv)</translation>
    </message>
</context>
<context>
    <name>report::Spreadsheet</name>
    <message>
        <source>A planilha não foi gravada: %1 é uma pasta.</source>
        <translation>La hoja de cálculo no se guardó: %1 es una carpeta.</translation>
    </message>
    <message>
        <source>A planilha não foi gravada: a pasta %1 não existe.</source>
        <translation>La hoja de cálculo no se guardó: la carpeta %1 no existe.</translation>
    </message>
    <message>
        <source>A planilha não foi gravada: não é permitido gravar em %1.</source>
        <translation>La hoja de cálculo no se guardó: no está permitido escribir en %1.</translation>
    </message>
    <message>
        <source>A planilha não foi gravada em %1: o arquivo não pôde ser escrito (disco cheio?).</source>
        <translation>La hoja de cálculo no se guardó en %1: no se pudo escribir el archivo (¿disco lleno?).</translation>
    </message>
</context>
</TS>
