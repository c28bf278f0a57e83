select afrom t
where b = 1
order by!a