while true do Print('x');
