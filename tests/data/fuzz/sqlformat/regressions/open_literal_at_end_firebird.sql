 &SELECT 'abc 
