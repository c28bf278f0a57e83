connect 'localhost:db.fdb' user 'u' password 'p';
insert into t values (1, 'a;b');
commit;
