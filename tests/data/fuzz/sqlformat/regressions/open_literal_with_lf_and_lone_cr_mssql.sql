°ƒÂ ="procedure Â…#where 
*/create 