set term ^ ;
create procedure p as begin x = 1; end^
set term ; ^
select q'{;}' from rdb$database;
